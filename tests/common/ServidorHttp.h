#pragma once

#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

// A small HTTP server on loopback serving the files of a temporary folder, the
// test's stand-in for the maker's download server. Runs on the thread that
// creates it: the waits of the code under test keep it answering.
class ServidorHttp : public QObject {
    Q_OBJECT
public:
    enum class Modo {
        Normal,        // whole file
        Trava,         // headers and half the file, then silence with the connection open
        Corta,         // headers and half the file, then the connection closes
        Chunked,       // whole file in chunks, ended by the last (empty) chunk
        CortaChunked,  // chunks up to half the file, then the connection closes
        FechaEReenvia, // first request: connection closed unanswered; then as Corta
    };

    ServidorHttp() {
        connect(&m_servidor, &QTcpServer::newConnection, this, &ServidorHttp::conexao);
        m_servidor.listen(QHostAddress::LocalHost, 0);
    }

    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_servidor.serverPort());
    }
    QString pasta() const { return m_pasta.path(); }

    // Puts a file at a download path ("/Complementos/...").
    void publica(const QString& caminho, const QByteArray& dados, Modo modo = Modo::Normal) {
        const QString arquivo = m_pasta.path() + caminho;
        QDir().mkpath(arquivo.section(QLatin1Char('/'), 0, -2));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(dados);
        m_modos[caminho] = modo;
    }

    QStringList pedidos; // paths requested, in order

private:
    void conexao() {
        while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
            m_abertos.append(s);
            connect(s, &QTcpSocket::readyRead, this, [this, s] { responde(s); });
        }
    }

    void responde(QTcpSocket* s) {
        QByteArray& pedido = m_pedidos[s];
        pedido += s->readAll();
        if (!pedido.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> linha = pedido.left(pedido.indexOf("\r\n")).split(' ');
        pedido.clear();
        const QString caminho = QUrl::fromPercentEncoding(linha.value(1));
        pedidos << caminho;
        QFile f(m_pasta.path() + caminho);
        if (linha.value(0) != "GET" || !f.open(QIODevice::ReadOnly)) {
            const QByteArray corpo = "nao encontrado";
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: " +
                     QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
            s->disconnectFromHost();
            return;
        }
        const QByteArray dados = f.readAll();
        const Modo modo = m_modos.value(caminho, Modo::Normal);
        if (modo == Modo::FechaEReenvia && pedidos.count(caminho) == 1) {
            s->disconnectFromHost(); // the client re-sends the request
            return;
        }
        if (modo == Modo::Chunked || modo == Modo::CortaChunked) {
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                     "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
            const qsizetype fim = modo == Modo::Chunked ? dados.size() : dados.size() / 2;
            for (qsizetype i = 0; i < fim; i += 4096) {
                const QByteArray parte = dados.mid(i, qMin<qsizetype>(4096, fim - i));
                s->write(QByteArray::number(parte.size(), 16) + "\r\n" + parte + "\r\n");
            }
            if (modo == Modo::Chunked)
                s->write("0\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 QByteArray::number(dados.size()) + "\r\nConnection: close\r\n\r\n");
        if (modo == Modo::Normal) {
            s->write(dados);
            s->disconnectFromHost();
            return;
        }
        s->write(dados.left(dados.size() / 2));
        s->flush();
        if (modo != Modo::Trava)
            s->disconnectFromHost();
    }

    QTcpServer m_servidor;
    QTemporaryDir m_pasta;
    QHash<QString, Modo> m_modos;
    QHash<QTcpSocket*, QByteArray> m_pedidos;
    QList<QTcpSocket*> m_abertos;
};
