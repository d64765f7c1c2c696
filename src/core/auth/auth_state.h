#pragma once

#include "core/auth/models/user.h"

#include <QString>
#include <optional>

// The session: who is signed in, which branch is selected, which staff member works at the till,
// and the text of the last failed login. All empty: nobody is signed in.
struct AuthState {
    std::optional<User> user;
    std::optional<QString> selectedBranchId; // as the branch selection passed it
    std::optional<QString> selectedStaffId;
    std::optional<QString> error;

    // A signed-in user with a non-empty branch list who has not chosen a branch yet.
    bool needsBranchSelection() const {
        return user && user->branches && !user->branches->isEmpty() && !selectedBranchId;
    }

    // Replaces the ids that are given; everything else carries over. Cannot clear a field.
    AuthState copyWith(std::optional<QString> branchId = std::nullopt,
                       std::optional<QString> staffId = std::nullopt) const {
        AuthState next = *this;
        if (branchId)
            next.selectedBranchId = std::move(branchId);
        if (staffId)
            next.selectedStaffId = std::move(staffId);
        return next;
    }

    bool operator==(const AuthState &) const = default;
};
