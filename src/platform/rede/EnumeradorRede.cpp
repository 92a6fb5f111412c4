/*
 * Runs a search on a worker thread and brings its results back to the owner's thread as signals.
 * Update starts the worker, which calls the subclass's busca and posts each new name and then the
 * end as queued calls; these arrive in posting order, so OnEndSearch comes last.
 */
#include "platform/rede/EnumeradorRede.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSet>

EnumeradorRede::EnumeradorRede(QObject* parent) : QObject(parent) {}

EnumeradorRede::~EnumeradorRede() {
    aguarda();
}

// m_buscando is left alone: it stays true until the queued end of the search is delivered.
void EnumeradorRede::aguarda() {
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

void EnumeradorRede::Update() {
    if (m_buscando)
        return;
    // The previous worker has posted its end but may still be finishing, so it is joined and freed
    // first.
    aguarda();
    m_buscando = true;
    emit OnStartSearch();
    m_thread = QThread::create([this] {
        QSet<QString> vistos;
        busca([this, &vistos](const QString& nome, const QString& endereco) {
            if (nome.isEmpty() || vistos.contains(nome))
                return;
            vistos.insert(nome);
            const QString entrada = nome + QLatin1Char(':') + endereco;
            QMetaObject::invokeMethod(
                this, [this, entrada] { emit OnFoundServer(entrada); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the signal, so a slot may call Update again at once.
                m_buscando = false;
                emit OnEndSearch();
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

QString nomeMaquina(const QString& nomeHost) {
    QString nome = nomeHost.trimmed();
    // Dots go before the suffix test: "pc01.local." becomes "pc01.local", then "PC01".
    while (nome.endsWith(QLatin1Char('.')))
        nome.chop(1);
    if (nome.endsWith(QLatin1String(".local"), Qt::CaseInsensitive))
        nome.chop(6);
    while (nome.startsWith(QLatin1Char('\\')))
        nome.remove(0, 1);
    return nome.toUpper();
}

QString nomeDestaMaquina() {
    return nomeMaquina(QHostInfo::localHostName());
}

QString enderecoDestaMaquina() {
    QString ipv6;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a.isLoopback() || a.isLinkLocal())
            continue;
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
        if (ipv6.isEmpty())
            ipv6 = a.toString();
    }
    return ipv6.isEmpty() ? QStringLiteral("127.0.0.1") : ipv6;
}
