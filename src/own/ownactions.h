#pragma once
// Connecting through an own server, and falling back to the automatic choice when it
// does not answer. Both work only through the model and return at once; together with
// the model's own reconnect on a changed selection, a press sends exactly one connect.

class AppModel;
struct OwnServer;

void ownConnect(AppModel& model, const OwnServer& server);
void ownGoAuto(AppModel& model);
