#pragma once

#include <QString>

// A byte count for people: "1,5 КБ" (English interface: "1.5 KB"), a no-break space
// before the unit, independent of the user's locale.
QString bytes(qint64 count);
QString bytes(qint64 count, bool english);
