#pragma once

#include "core/network/app_error.h"

// A failed sign-in, with the German text the login screen shows.
class AuthException : public AppError {
public:
    using AppError::AppError;
};

// A write to the preferences store did not reach it (the placeholder store refuses every write).
class PreferencesWriteError : public AppError {
public:
    using AppError::AppError;
};
