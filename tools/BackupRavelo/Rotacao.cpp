/*
 * Names, marks, lists and prunes the backup files of one folder. A file counts as the tool's own
 * only when its name has the right shape and its first bytes parse as the mark; the next sequence
 * number and the pruning both rest on that sorted list. Nothing is kept between calls: the folder
 * is read again each time, so a number from proximaSequencia is good only while no other run
 * writes a copy there.
 */
#include "Rotacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace backupravelo {

namespace {

// One of the sixteen magic numbers Zstandard leaves to applications.
constexpr quint32 kMagicoMarca = 0x184D2A5E;
const QByteArray kAssinatura = QByteArrayLiteral("RaveloCopia 1\n");
// Upper limit in bytes on the length field read from a file, so that a damaged header cannot ask
// for a huge read.
constexpr int kMaiorMarca = 4096;

} // namespace

// Resolution is one second: two copies of the same second get the same name. The fixed-width
// fields make text order follow the order of the times written.
QString nomeCopia(const QDateTime& momento) {
    return QStringLiteral("Ravelo-") + momento.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
           QLatin1String(kExtensaoCopia);
}

bool ehNomeCopia(const QString& nome) {
    static const QRegularExpression padrao(
        QStringLiteral("^Ravelo-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.sqlite\\.zst$"));
    return padrao.match(nome).hasMatch();
}

QStringList copiasNaPasta(const QString& pasta) {
    QStringList nomes;
    const QStringList todos = QDir(pasta).entryList(QDir::Files, QDir::Name);
    for (const QString& nome : todos)
        if (ehNomeCopia(nome))
            nomes << nome;
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// Layout: four bytes of magic number, four of body length, both little-endian, then the text body.
// With sequencia 7 and no tipo line the body has 14 + 11 + 9 + 24 + 1 = 59 bytes, so the length
// bytes are 3B 00 00 00.
QByteArray quadroMarca(const MarcaCopia& marca) {
    const QByteArray corpo =
        kAssinatura + "sequencia=" + QByteArray::number(marca.sequencia) +
        "\nmomento=" + marca.momento.toUTC().toString(Qt::ISODateWithMs).toLatin1() + "\n" +
        (marca.tipo == TipoCopia::Postgresql ? QByteArray("tipo=postgresql\n") : QByteArray());
    QByteArray quadro(8, '\0');
    qToLittleEndian<quint32>(kMagicoMarca, quadro.data());
    qToLittleEndian<quint32>(static_cast<quint32>(corpo.size()), quadro.data() + 4);
    return quadro + corpo;
}

std::optional<MarcaCopia> leMarca(const QString& arquivo) {
    const QFileInfo info(arquivo);
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A fixed buffer: read through a QByteArray, the optimiser sees the empty
    // array's one byte and (wrongly) warns of reading past it.
    char cabeca[8];
    if (f.read(cabeca, sizeof cabeca) != qint64(sizeof cabeca) ||
        qFromLittleEndian<quint32>(cabeca) != kMagicoMarca)
        return std::nullopt;
    const quint32 tamanho = qFromLittleEndian<quint32>(cabeca + 4);
    if (tamanho > kMaiorMarca)
        return std::nullopt;
    const QByteArray corpo = f.read(tamanho);
    // A file that ends inside the frame gives fewer bytes than announced and has no mark.
    if (corpo.size() != static_cast<int>(tamanho) || !corpo.startsWith(kAssinatura))
        return std::nullopt;
    MarcaCopia m;
    bool temSequencia = false;
    for (const QByteArray& linha : corpo.mid(kAssinatura.size()).split('\n')) {
        if (linha.startsWith("sequencia="))
            m.sequencia = linha.mid(10).toLongLong(&temSequencia);
        else if (linha.startsWith("momento="))
            m.momento = QDateTime::fromString(QString::fromLatin1(linha.mid(8)), Qt::ISODateWithMs);
        else if (linha == "tipo=postgresql")
            m.tipo = TipoCopia::Postgresql;
    }
    // Unknown lines were passed over above, but a mark without a readable number or time is
    // refused whole, since the sorting needs both.
    if (!temSequencia || !m.momento.isValid())
        return std::nullopt;
    return m;
}

QList<CopiaPropria> copiasPropriasNaPasta(const QString& pasta) {
    QList<CopiaPropria> copias;
    const QDir dir(pasta);
    // Symbolic links too, so that leMarca can refuse them.
    for (const QString& nome : dir.entryList(QDir::Files | QDir::System, QDir::Name)) {
        if (!ehNomeCopia(nome))
            continue;
        if (const auto marca = leMarca(dir.filePath(nome)))
            copias.append({nome, *marca});
    }
    std::sort(copias.begin(), copias.end(), [](const CopiaPropria& a, const CopiaPropria& b) {
        // Time and name only break ties between equal numbers, which keeps the order the same from
        // call to call.
        if (a.marca.sequencia != b.marca.sequencia)
            return a.marca.sequencia < b.marca.sequencia;
        if (a.marca.momento != b.marca.momento)
            return a.marca.momento < b.marca.momento;
        return a.nome < b.nome;
    });
    return copias;
}

qint64 proximaSequencia(const QString& pasta) {
    const QList<CopiaPropria> copias = copiasPropriasNaPasta(pasta);
    // The list is sorted by number, so the last entry has the highest: copies 3 and 5 give 6, and
    // the gap at 4 is not filled.
    return copias.isEmpty() ? 1 : copias.last().marca.sequencia + 1;
}

QStringList removeCopiasAntigas(const QString& pasta, int manter, const QString& estaCopia) {
    manter = std::max(1, manter);
    QList<CopiaPropria> copias = copiasPropriasNaPasta(pasta);
    QStringList removidos;
    // The index moves only past the protected copy; otherwise the next oldest slides into place i.
    // With copies 1 to 5 and manter 3, copies 1 and 2 go; if copy 1 is estaCopia, 2 and 3 go
    // instead.
    for (int i = 0; i < copias.size() && copias.size() > manter;) {
        if (copias[i].nome == estaCopia) {
            ++i;
            continue;
        }
        if (QFile::remove(QDir(pasta).filePath(copias[i].nome)))
            removidos << copias[i].nome;
        copias.removeAt(i);
    }
    return removidos;
}

} // namespace backupravelo
