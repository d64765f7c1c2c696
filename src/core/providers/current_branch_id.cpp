/*
 * Stores the new branch before signalling, so a slot that calls value() reads it.
 */
#include "core/providers/current_branch_id.h"

void CurrentBranchId::set(std::optional<QString> branchId) {
    if (branchId == _value)
        return;
    _value = std::move(branchId);
    emit changed();
}
