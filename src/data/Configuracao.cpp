/*
 * Reads and writes the application's settings through short-lived QSettings objects on one INI
 * file. arquivo picks that file, abre opens it and the getters apply their defaults, so a change
 * of file or value shows at the next call. Only the accent setting is cached, tied to the file's
 * identity and time of change.
 */
#include "data/Configuracao.h"

#include "Erro.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <optional>
#include <sys/stat.h>

namespace configuracao {

namespace {

// The path lives in a function static and is returned by reference, so usaArquivo assigns through
// it. While it is empty, arquivo looks elsewhere.
QString& arquivoEscolhido() {
    static QString caminho;
    return caminho;
}

// A file's identity and last change, to tell whether what was read from it
// still stands.
struct MarcaArquivo {
    dev_t dispositivo;
    ino_t inode;
    off_t tamanho;
    timespec alterado;
    bool operator==(const MarcaArquivo& o) const {
        return dispositivo == o.dispositivo && inode == o.inode && tamanho == o.tamanho &&
               alterado.tv_sec == o.alterado.tv_sec && alterado.tv_nsec == o.alterado.tv_nsec;
    }
};

// Empty when stat fails, for example because the file does not exist yet.
std::optional<MarcaArquivo> marcaDe(const QString& caminho) {
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0)
        return std::nullopt;
    return MarcaArquivo{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// A key left empty in the file counts as not set and gives the default.
QString valor(const QString& chave, const QString& padrao) {
    const QString v = abre()->value(chave).toString();
    return v.isEmpty() ? padrao : v;
}

} // namespace

// The first of these that is not empty wins: the path given to usaArquivo, RAVELO_CONFIG, the
// user's configuration folder.
QString arquivo() {
    if (!arquivoEscolhido().isEmpty())
        return arquivoEscolhido();
    const QString env = qEnvironmentVariable("RAVELO_CONFIG");
    if (!env.isEmpty())
        return env;
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (pasta.isEmpty())
        pasta = QDir::homePath() + QStringLiteral("/.config");
    return pasta + QStringLiteral("/Ravelo/Ravelo.ini");
}

void usaArquivo(const QString& caminho) {
    arquivoEscolhido() = caminho;
}

std::unique_ptr<QSettings> abre() {
    return std::make_unique<QSettings>(arquivo(), QSettings::IniFormat);
}

QString raizDados() {
    return QDir::cleanPath(
        valor(QStringLiteral("Dados/Raiz"), QDir::homePath() + QStringLiteral("/Ravelo")));
}

QString pastaBanco() {
    // The default follows raizDados, so moving the data root moves the database folder too, unless
    // Dados/RAVELO is set.
    return QDir::cleanPath(
        valor(QStringLiteral("Dados/RAVELO"), raizDados() + QStringLiteral("/Banco")));
}

QString servidorBanco() {
    return valor(QStringLiteral("Dados/Servidor"), {}).trimmed();
}

QString senhaServidorBanco() {
    return valor(QStringLiteral("Dados/SenhaServidor"), {});
}

QString baseDownload() {
    QString base =
        valor(QStringLiteral("Download/Base"), QStringLiteral("https://downloads.ravelo.com.br"));
    // Callers can then add "/" and a path without doubling it.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

int tempoLimiteDownloadMs() {
    bool ok = false;
    const int ms = abre()->value(QStringLiteral("Download/TempoLimiteMs")).toInt(&ok);
    // A missing key, text that is not a number, zero and negative values all give 120000 ms, two
    // minutes.
    return ok && ms > 0 ? ms : 120000;
}

QString digestPrograma(const QString& nomeArquivo) {
    // Lower case gives the hex digits one form to compare with; an unset digest gives an empty
    // string.
    return abre()->value(QStringLiteral("Digest/") + nomeArquivo).toString().trimmed().toLower();
}

QString emailSuporte() {
    return valor(QStringLiteral("Suporte/Email"), QStringLiteral("suporte@ravelo.com.br"));
}

bool buscaIgnoraAcentos() {
    // Asked at every keystroke of a search: the file is read again only when
    // it changed (a rewrite gives it a new inode, an edit a new time or size).
    static QString lidoDe;
    static std::optional<MarcaArquivo> marcaLida;
    static bool lido = true;
    const QString caminho = arquivo();
    // Taken before the file is read: if the file changes in between, the stored mark no longer
    // matches and the next call reads again.
    const std::optional<MarcaArquivo> marca = marcaDe(caminho);
    // Without a mark (no file) the cache is not used, so a file created later is noticed.
    if (marca && marca == marcaLida && caminho == lidoDe)
        return lido;
    const QString v = abre()->value(QStringLiteral("Busca/IgnoraAcentos")).toString().trimmed();
    static const QStringList desligado = {QStringLiteral("nao"),   QStringLiteral("não"),
                                          QStringLiteral("n"),     QStringLiteral("0"),
                                          QStringLiteral("false"), QStringLiteral("off")};
    // Only the listed words turn it off, in any letter case; an empty or unknown value leaves it
    // on.
    lido = !desligado.contains(v, Qt::CaseInsensitive);
    lidoDe = caminho;
    marcaLida = marca;
    return lido;
}

QString imagemMenu() {
    return valor(QStringLiteral("MenuPrincipal/Imagem"),
                 raizDados() + QStringLiteral("/Imagens/MenuRavelo.jpg"));
}

void grava(const QString& chave, const QString& v) {
    auto s = abre();
    s->setValue(chave, v);
    // Writes at once, so that status tells whether the file took the value.
    s->sync();
    // A file that cannot be written would keep the value in memory only.
    if (s->status() != QSettings::NoError)
        throw Erro(QStringLiteral("Não foi possível gravar a configuração %1 no arquivo %2: o "
                                  "arquivo ou a pasta dele não pode ser gravado.")
                       .arg(chave, arquivo()));
}

} // namespace configuracao
