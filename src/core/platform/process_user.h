#pragma once

#include <QString>

// The name of the user this process runs as, as the system's user database has it (the name
// CUPS records as a job's owner when the process hands the job over); empty when the system
// cannot tell or has no such notion. Never read from the environment, which anyone starting the
// process can set.
QString processUserName();
