#pragma once

#include <QCoroTask>
#include <QString>

// The system's share sheet: hands a text (a link) to another app, with a subject where the
// channel has one. Start-up puts the desktop's dialog in place, tests a recorder.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> share(QString text, QString subject) = 0;
};
