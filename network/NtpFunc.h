#pragma once

#include <QString>

// The SNTP client. Until it comes, a request is logged and fails, as one that gets no answer would, and the
// clock is left alone.
class NtpFunc
{
public:
    NtpFunc();

    // Asks the server for the time and sets the system and hardware clocks from the answer; true on success.
    // Blocks the calling thread.
    bool start_ntp(QString server);
};
