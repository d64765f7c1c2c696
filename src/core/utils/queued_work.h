#pragma once

// Runs once what is queued on this thread: queued calls, timers that are due (zero timers
// above all) and the objects handed to deleteLater. For the end of a process, after its event
// loop has returned: a coroutine resumed from a queued call, or an object waiting to be deleted,
// would otherwise end with the process unfinished (and LeakSanitizer reports it). Does nothing
// without an application object.
void runQueuedWork();
