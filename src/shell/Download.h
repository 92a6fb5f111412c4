#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <QUrl>
#include <atomic>

class TrabalhadorDownload;

// Threaded download of one file: each transfer runs on the component's own
// worker thread. The target is replaced only once the transfer has finished
// whole (every byte of a declared length, a chunked body up to its last chunk); a failed, refused
// (HTTP error) or stalled transfer leaves the target as it was and no partial file behind. Over
// https the server's certificate is verified against the system's trusted roots and the host name.
class ComponenteDownload : public QObject {
    Q_OBJECT
public:
    explicit ComponenteDownload(QObject* parent = nullptr);
    ~ComponenteDownload() override;

    void defineOrigem(const QUrl& origem) { m_origem = origem; }
    void defineDestino(const QString& destino) { m_destino = destino; }
    // A transfer ends with an error when no data arrives for this long.
    void defineTempoLimite(int ms) { m_tempoLimiteMs = ms; }

    // Starts the transfer. One at a time: false (and nothing started) while
    // the previous one has not ended.
    bool inicia();
    bool ocupado() const { return m_ocupado; }

signals:
    // End notification, on the thread that owns the component, whether the
    // transfer succeeded or not. Always the last notification of a transfer.
    void terminado(bool sucesso);
    // Error notification: emitted on the worker thread, before terminado.
    void falhou(const QString& mensagem);

private:
    void terminou(bool sucesso);

    QUrl m_origem;
    QString m_destino;
    int m_tempoLimiteMs = 120000;
    std::atomic_bool m_ocupado{false};
    std::atomic_bool m_cancelado{false};
    QThread m_thread;
    TrabalhadorDownload* m_trabalhador = nullptr;
};
