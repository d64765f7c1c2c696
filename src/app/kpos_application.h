#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler is logged as a platform
// error and the program goes on, instead of ending the till's evening.
class KposApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
