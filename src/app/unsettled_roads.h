#pragma once

class AppServices;

// Start-up: reads the record of unsettled requests the last run left and puts each kind's road
// in place, so that what was open before a restart holds and is read again at its time.
// Called once the preferences (and so the server in use) are loaded.
void startUnsettledRoads(AppServices &services);
