#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// While it lives, the URLs of one scheme handed to the desktop
// (QDesktopServices::openUrl) come here instead, in order.
class CapturaUrls : public QObject {
    Q_OBJECT
public:
    explicit CapturaUrls(const QString& esquema);
    ~CapturaUrls() override;

    QList<QUrl> abertos;

public slots:
    void abre(const QUrl& url);

private:
    QString m_esquema;
};
