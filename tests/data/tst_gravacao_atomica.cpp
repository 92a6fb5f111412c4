// Whole-file writes on real file systems: a small tmpfs filled up or made
// read-only, links planted at the target, the permissions a file ends with.
#include "MontagemTmpfs.h"
#include "Principal.h"

#include "Erro.h"
#include "data/GravacaoAtomica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>

namespace {

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void escreveDireto(const QString& caminho, const QByteArray& dados) {
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly))
        f.write(dados);
}

// The message of the Erro the call throws; empty when it throws none.
QString erroDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return {};
}

mode_t modo(const QString& caminho) {
    struct stat s {};
    ::lstat(QFile::encodeName(caminho).constData(), &s);
    return s.st_mode & 07777;
}

} // namespace

class TesteGravacaoAtomica : public QObject {
    Q_OBJECT
private slots:
    // A full disk: the write fails naming the file and the reason, the old
    // file keeps its bytes, no temporary file stays behind. Whole and piece
    // by piece (downloads), for a replaced file and for a new one.
    void discoCheio_data() {
        QTest::addColumn<bool>("porPartes");
        QTest::addColumn<bool>("existia");
        QTest::newRow("inteiro, substituindo") << false << true;
        QTest::newRow("inteiro, novo") << false << false;
        QTest::newRow("por partes, substituindo") << true << true;
        QTest::newRow("por partes, novo") << true << false;
    }
    void discoCheio() {
        QFETCH(bool, porPartes);
        QFETCH(bool, existia);
        QTemporaryDir dir;
        MontagemTmpfs disco(dir.path() + QStringLiteral("/disco"), QStringLiteral("64k"));
        if (!disco.ok())
            QSKIP("a small file system cannot be mounted here (needs root with mount rights)");
        const QString alvo = disco.pasta() + QStringLiteral("/Configuracoes.txt");
        const QByteArray antigo(400, 'a');
        if (existia)
            escreveDireto(alvo, antigo);
        disco.enche();
        const QByteArray novo(400, 'n');

        QString erro;
        if (porPartes) {
            ArquivoAtomico a(alvo);
            erro = erroDe([&] {
                a.abre();
                for (int i = 0; i < 4; ++i)
                    if (!a.escreve(novo.constData() + i * 100, 100))
                        break;
                a.confirma();
            });
        } else {
            erro = erroDe([&] { gravaArquivoAtomico(alvo, novo); });
        }
        QVERIFY2(erro.startsWith(QStringLiteral("Não foi possível gravar o arquivo ") + alvo),
                 qPrintable(erro));
        QVERIFY2(erro.contains(QStringLiteral("o disco está cheio")), qPrintable(erro));
        QCOMPARE(erro.contains(QStringLiteral("O arquivo anterior foi mantido.")), existia);
        QCOMPARE(le(alvo), existia ? antigo : QByteArray("<ausente>"));
        QStringList esperados{QStringLiteral("enchimento")};
        if (existia)
            esperados.prepend(QStringLiteral("Configuracoes.txt"));
        QCOMPARE(QDir(disco.pasta()).entryList(QDir::Files | QDir::Hidden, QDir::Name), esperados);

        // Room again: the same call writes the file whole.
        QFile::remove(disco.pasta() + QStringLiteral("/enchimento"));
        gravaArquivoAtomico(alvo, novo);
        QCOMPARE(le(alvo), novo);
    }

    // A read-only file system: told as such, old file kept.
    void somenteLeitura() {
        QTemporaryDir dir;
        MontagemTmpfs disco(dir.path() + QStringLiteral("/disco"), QStringLiteral("64k"));
        if (!disco.ok())
            QSKIP("a small file system cannot be mounted here (needs root with mount rights)");
        const QString alvo = disco.pasta() + QStringLiteral("/Relatorio.ini");
        escreveDireto(alvo, "antigo");
        QVERIFY(disco.somenteLeitura());
        const QString erro = erroDe([&] { gravaArquivoAtomico(alvo, "novo"); });
        QVERIFY2(erro.contains(QStringLiteral("protegido contra gravação")), qPrintable(erro));
        QCOMPARE(le(alvo), QByteArray("antigo"));
    }

    // A link at the target is refused: what it points to stays untouched and
    // the link stays a link. A link to a file in the same folder too (the
    // rule is the link, not where it points).
    void linkSimbolicoRecusado_data() {
        QTest::addColumn<bool>("foraDaPasta");
        QTest::newRow("para fora da pasta") << true;
        QTest::newRow("para a mesma pasta") << false;
    }
    void linkSimbolicoRecusado() {
        QFETCH(bool, foraDaPasta);
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("raiz/PDF")));
        QDir().mkpath(dir.filePath(QStringLiteral("fora")));
        const QString alvoDoLink = foraDaPasta ? dir.filePath(QStringLiteral("fora/importante"))
                                               : dir.filePath(QStringLiteral("raiz/PDF/outro"));
        escreveDireto(alvoDoLink, "importante");
        const QString link = dir.filePath(QStringLiteral("raiz/PDF/Orcamento_1.pdf"));
        QVERIFY(QFile::link(alvoDoLink, link));
        const QString erro = erroDe([&] { gravaArquivoAtomico(link, "%PDF-1.4"); });
        QVERIFY2(erro.contains(link) && erro.contains(QStringLiteral("link simbólico")),
                 qPrintable(erro));
        QCOMPARE(le(alvoDoLink), QByteArray("importante"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("raiz/PDF")))
                     .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                 foraDaPasta ? QStringList{"Orcamento_1.pdf"}
                             : QStringList({"Orcamento_1.pdf", "outro"}));
    }

    // An existing file keeps its mode; a new one gets the usual mode under
    // the umask; owner-only files are owner-only whatever was there.
    void permissoes() {
        QTemporaryDir dir;
        const mode_t mascara = ::umask(022);
        const QString existente = dir.filePath(QStringLiteral("existente"));
        escreveDireto(existente, "x");
        ::chmod(QFile::encodeName(existente).constData(), 0640);
        gravaArquivoAtomico(existente, "y");
        QCOMPARE(modo(existente), mode_t(0640));

        const QString novo = dir.filePath(QStringLiteral("novo"));
        gravaArquivoAtomico(novo, "y");
        QCOMPARE(modo(novo), mode_t(0644));

        const QString privado = dir.filePath(QStringLiteral("privado"));
        escreveDireto(privado, "x");
        ::chmod(QFile::encodeName(privado).constData(), 0666);
        gravaArquivoAtomico(privado, "senha", PermissoesArquivo::SoDono);
        QCOMPARE(modo(privado), mode_t(0600));
        gravaArquivoAtomico(dir.filePath(QStringLiteral("privado2")), "senha",
                            PermissoesArquivo::SoDono);
        QCOMPARE(modo(dir.filePath(QStringLiteral("privado2"))), mode_t(0600));
        ::umask(mascara);
        QCOMPARE(le(privado), QByteArray("senha"));
    }

    // A write left unconfirmed leaves the target as it was and no trace.
    void naoConfirmado() {
        QTemporaryDir dir;
        const QString alvo = dir.filePath(QStringLiteral("alvo"));
        escreveDireto(alvo, "antigo");
        {
            ArquivoAtomico a(alvo);
            a.abre();
            QVERIFY(a.escreve("novo", 4));
        }
        QCOMPARE(le(alvo), QByteArray("antigo"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"alvo"});
    }
};

RAVELO_TEST_MAIN(TesteGravacaoAtomica)
#include "tst_gravacao_atomica.moc"
