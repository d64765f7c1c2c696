#pragma once

#include <QString>

// Whether the entered PIN equals the expected one, character for character (no trimming; "0123"
// is not "123"). Only a four-character PIN can ever match. The time taken does not depend on
// where the texts differ.
bool pinMatches(const QString &entered, const QString &expected);
