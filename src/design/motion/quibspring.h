#pragma once
// Closed-form damped harmonic spring (unit mass after normalising). The state is
// the displacement from the target and the velocity at the moment the spring was
// (re)started; position and velocity at any later time come from the formula, so a
// retarget keeps the velocity the value had at that instant.

class QuibSpring final
{
public:
    // A spring given as response (seconds for one undamped period) and damping fraction.
    static QuibSpring fromResponse(double response, double dampingFraction);
    // A spring given by its physical parameters.
    static QuibSpring fromPhysics(double mass, double stiffness, double damping);

    double angularFrequency() const { return m_omega; }
    double dampingFraction() const { return m_zeta; }

    // Displacement from the target and velocity, t seconds after starting with
    // displacement x0 and velocity v0.
    double displacement(double x0, double v0, double t) const;
    double velocity(double x0, double v0, double t) const;

private:
    QuibSpring(double omega, double zeta) : m_omega(omega), m_zeta(zeta) {}
    double m_omega;
    double m_zeta;
};
