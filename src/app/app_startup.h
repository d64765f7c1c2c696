#pragma once

// Starts the application: settings, preferences, shared instances and the QML window.
int runApplication(int argc, char *argv[]);
