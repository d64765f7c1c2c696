#pragma once

#include <QString>
#include <optional>

// Which lines the kitchen monitor shows: every pending line, the kitchen's or the bar's.
enum class MonitorFilter { all, kitchen, bar };

QString monitorFilterName(MonitorFilter filter); // "all", "kitchen", "bar"
std::optional<MonitorFilter> monitorFilterFromName(const QString &name);
