/*
 * Routes the URLs of one scheme to the slot abre, found by name at run time, which appends them to
 * abertos.
 */
#include "CapturaUrls.h"

#include <QDesktopServices>

CapturaUrls::CapturaUrls(const QString& esquema) : m_esquema(esquema) {
    QDesktopServices::setUrlHandler(m_esquema, this, "abre");
}

CapturaUrls::~CapturaUrls() {
    QDesktopServices::unsetUrlHandler(m_esquema);
}

void CapturaUrls::abre(const QUrl& url) {
    abertos << url;
}
