#pragma once

#include <QObject>
#include <QString>
#include <optional>

// What the redirect rules need to know of the session. No value at all (std::nullopt where it is
// used) means the session is still loading.
struct RouteSession {
    bool hasUser = false;
    bool needsBranchSelection = false; // the user has branches and none is selected
    std::optional<QString> selectedBranchId;
    std::optional<QString> selectedStaffId;

    bool operator==(const RouteSession &) const = default;
};

// Where the router reads the session from. The session notifier is adapted to this in one place,
// so the router and its tests do not depend on how the session is kept.
class RouteSessionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<RouteSession> current() const = 0;
signals:
    // Every new session value, whether or not it differs from the previous one.
    void changed();
};

// A source whose value is set by hand (tests; and the signed-out default before any session).
class FixedRouteSessionSource : public RouteSessionSource {
    Q_OBJECT
public:
    explicit FixedRouteSessionSource(std::optional<RouteSession> value = RouteSession{},
                                     QObject *parent = nullptr)
        : RouteSessionSource(parent), _value(std::move(value)) {}
    std::optional<RouteSession> current() const override { return _value; }
    void set(std::optional<RouteSession> value) {
        _value = std::move(value);
        emit changed();
    }

private:
    std::optional<RouteSession> _value;
};
