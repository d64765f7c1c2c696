#pragma once

#include "core/platform/share_sheet.h"

#include <QList>
#include <QStringList>
#include <stdexcept>

// A share sheet that writes down each share as {text, subject} in a list the test owns, or
// fails as a sheet that cannot share does.
class RecordingShareSheet final : public ShareSheet {
public:
    explicit RecordingShareSheet(QList<QStringList> *shared, bool fails = false) : _shared(shared), _fails(fails) {}

    QCoro::Task<> share(QString text, QString subject) override {
        if (_fails)
            throw std::runtime_error("Teilen nicht möglich");
        _shared->append({text, subject});
        co_return;
    }

private:
    QList<QStringList> *_shared;
    bool _fails;
};
