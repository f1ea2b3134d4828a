#pragma once
// A settings row that shows a value read from its caller. refresh() reads it again;
// the row keeps no value of its own beyond what it last read.

class SettingsLive
{
public:
    virtual ~SettingsLive() = default;
    virtual void refresh() = 0;
};
