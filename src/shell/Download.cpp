#include "shell/Download.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

// Lives on the worker thread: the network access and the file writing.
class TrabalhadorDownload : public QObject {
    Q_OBJECT
public:
    void baixa(const QUrl& origem, const QString& destino, int tempoLimiteMs);

signals:
    void erro(const QString& mensagem);
    void fim(bool sucesso);

private:
    void recebe();
    void conclui();
    void falha(const QString& mensagem);
    static bool respostaDeErro(const QNetworkReply* resposta);

    QNetworkAccessManager* m_rede = nullptr;
    QTimer* m_limite = nullptr;
    QNetworkReply* m_resposta = nullptr;
    std::unique_ptr<QSaveFile> m_arquivo;
    QString m_falhaGravacao;
    bool m_tempoEsgotado = false;
};

void TrabalhadorDownload::baixa(const QUrl& origem, const QString& destino, int tempoLimiteMs) {
    if (!m_rede) {
        m_rede = new QNetworkAccessManager(this);
        m_limite = new QTimer(this);
        m_limite->setSingleShot(true);
        connect(m_limite, &QTimer::timeout, this, [this] {
            m_tempoEsgotado = true;
            if (m_resposta)
                m_resposta->abort();
        });
    }
    m_tempoEsgotado = false;
    m_falhaGravacao.clear();

    if (!origem.isValid() ||
        (origem.scheme() != QLatin1String("http") && origem.scheme() != QLatin1String("https"))) {
        falha(QStringLiteral("Endereço de download inválido: %1").arg(origem.toString()));
        return;
    }
    QDir().mkpath(QFileInfo(destino).absolutePath());
    m_arquivo = std::make_unique<QSaveFile>(destino);
    if (!m_arquivo->open(QIODevice::WriteOnly)) {
        const QString msg = QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                .arg(destino, m_arquivo->errorString());
        m_arquivo.reset();
        falha(msg);
        return;
    }

    QNetworkRequest pedido(origem);
    // Never follow a redirect from https down to http.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                        QNetworkRequest::NoLessSafeRedirectPolicy);
    if (origem.scheme() == QLatin1String("https")) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        pedido.setSslConfiguration(ssl);
    }
    m_resposta = m_rede->get(pedido);
    connect(m_resposta, &QNetworkReply::readyRead, this, &TrabalhadorDownload::recebe);
    connect(m_resposta, &QNetworkReply::metaDataChanged, m_limite, qOverload<>(&QTimer::start));
    connect(m_resposta, &QNetworkReply::finished, this, &TrabalhadorDownload::conclui);
    m_limite->start(tempoLimiteMs);
}

bool TrabalhadorDownload::respostaDeErro(const QNetworkReply* resposta) {
    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && (status.toInt() < 200 || status.toInt() >= 300);
}

void TrabalhadorDownload::recebe() {
    m_limite->start(); // data arrived: the no-data limit starts again
    const QByteArray dados = m_resposta->readAll();
    if (respostaDeErro(m_resposta) || !m_falhaGravacao.isEmpty())
        return; // an error page is not the file
    if (m_arquivo->write(dados) != dados.size()) {
        m_falhaGravacao = m_arquivo->errorString();
        m_resposta->abort();
    }
}

void TrabalhadorDownload::conclui() {
    m_limite->stop();
    QNetworkReply* resposta = m_resposta;
    m_resposta = nullptr;
    resposta->deleteLater();

    QString msg;
    if (m_tempoEsgotado)
        msg = QStringLiteral("Tempo esgotado sem receber dados de %1")
                  .arg(resposta->url().toString());
    else if (!m_falhaGravacao.isEmpty())
        msg = QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                  .arg(m_arquivo->fileName(), m_falhaGravacao);
    else if (resposta->error() != QNetworkReply::NoError)
        msg = resposta->errorString();
    else if (respostaDeErro(resposta))
        msg = QStringLiteral("O servidor respondeu %1 para %2")
                  .arg(resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                  .arg(resposta->url().toString());
    else {
        const QByteArray resto = resposta->readAll();
        if (m_arquivo->write(resto) != resto.size() || !m_arquivo->commit())
            msg = QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                      .arg(m_arquivo->fileName(), m_arquivo->errorString());
    }
    if (!msg.isEmpty()) {
        m_arquivo->cancelWriting(); // the temporary file goes, the old target stays
        m_arquivo.reset();
        falha(msg);
        return;
    }
    m_arquivo.reset();
    emit fim(true);
}

void TrabalhadorDownload::falha(const QString& mensagem) {
    emit erro(mensagem);
    emit fim(false);
}

ComponenteDownload::ComponenteDownload(QObject* parent) : QObject(parent) {
    m_trabalhador = new TrabalhadorDownload;
    m_trabalhador->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_trabalhador, &QObject::deleteLater);
    connect(m_trabalhador, &TrabalhadorDownload::erro, this, &ComponenteDownload::falhou,
            Qt::DirectConnection);
    connect(m_trabalhador, &TrabalhadorDownload::fim, this, &ComponenteDownload::terminou,
            Qt::QueuedConnection);
    m_thread.setObjectName(QStringLiteral("Download"));
    m_thread.start();
}

ComponenteDownload::~ComponenteDownload() {
    m_thread.quit();
    m_thread.wait();
}

bool ComponenteDownload::inicia() {
    bool livre = false;
    if (!m_ocupado.compare_exchange_strong(livre, true))
        return false;
    QMetaObject::invokeMethod(
        m_trabalhador,
        [t = m_trabalhador, origem = m_origem, destino = m_destino, ms = m_tempoLimiteMs] {
            t->baixa(origem, destino, ms);
        },
        Qt::QueuedConnection);
    return true;
}

void ComponenteDownload::terminou(bool sucesso) {
    m_ocupado = false;
    emit terminado(sucesso);
}

#include "Download.moc"
