/*
 * Checks each address before the desktop services see it; launch repeats the check itself, so it
 * holds even when canLaunch was never asked.
 */
#include "core/platform/url_opener.h"

#include <QDesktopServices>

bool UrlOpener::isWebAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool UrlOpener::canLaunch(const QUrl &url) const { return isWebAddress(url); }

bool DesktopUrlOpener::launch(const QUrl &url) {
    if (!isWebAddress(url))
        return false;
    return QDesktopServices::openUrl(url);
}
