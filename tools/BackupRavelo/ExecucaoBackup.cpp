/*
 * Runs a backup from start to end and turns the outcome into a ResultadoBackup instead of an
 * exception. Under a lock on the backup folder, the database is written to a ".parcial" file,
 * renamed to its final name, and only then are old copies rotated and the new one uploaded.
 * Helpers throw Erro or Falha; motivoDe turns these into the line the caller reads. What goes
 * wrong while tidying the host ends up in `aviso`, so it does not undo a run whose copy has
 * already arrived.
 */
#include "ExecucaoBackup.h"

#include "ArquivosPrivados.h"
#include "CopiaBanco.h"
#include "CopiasNoHost.h"
#include "Erro.h"
#include "Motivo.h"
#include "Passos.h"
#include "Rotacao.h"
#include "Trava.h"
#include "data/Configuracao.h"
#include "db/Connection.h"
#include "db/RestauracaoPendente.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace backupravelo {

namespace {

// Files of runs that were cut short: unfinished compressed copies (and the
// full-size snapshots earlier versions wrote beside them), never of use once
// their run has ended.
void removeRestos(const QDir& pasta) {
    // Anchored at both ends, so a finished copy, which stops at ".sqlite.zst", does not match. The
    // ".parcial" ending must stay in step with the one executaBackup gives its unfinished file.
    static const QRegularExpression resto(QStringLiteral(
        "^Ravelo-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.sqlite\\.zst\\.(sqlite-parcial|parcial)$"));
    for (const QString& nome : pasta.entryList(QDir::Files | QDir::System))
        if (resto.match(nome).hasMatch())
            QFile::remove(pasta.filePath(nome));
}

// The reason of a failure as the clerk reads it.
QString motivoDe(const Erro& e) {
    // Falha is tested first because it still holds its two parts separately; its message has them
    // already joined.
    if (const auto* f = dynamic_cast<const Falha*>(&e))
        return motivo(f->simples(), f->tecnico());
    // A full disk reported by the database gets the clerk's wording in front. A message that
    // already starts with that wording falls through, so the sentence is not said twice.
    if (const auto* b = dynamic_cast<const ErroBanco*>(&e);
        b && b->causa() == ErroBanco::Causa::DiscoCheio && !b->mensagem().startsWith(discoCheio()))
        return motivo(discoCheio(), b->mensagem());
    // The text was already put together by motivo(), so it passes as the simple part alone and
    // gets no second "Detalhe técnico:".
    if (e.mensagem().contains(QStringLiteral("Detalhe técnico:")))
        return motivo(e.mensagem(), {});
    // An error that fits none of the cases above is shown as technical text behind a general
    // sentence.
    return motivo(QStringLiteral("O backup não pôde ser feito."), e.mensagem());
}

// Keeps on the host as many of the tool's own copies as locally; a copy that
// cannot be deleted now stays listed and is tried again on the next run.
QString rodaNoHost(const DestinoHost& host, const QString& estaCopia, const OpcoesBackup& opcoes) {
    // The list of names sent lives in the backup folder itself, so a different folder starts from
    // its own list.
    CopiasNoHost registro(QDir(opcoes.pastaBackup).filePath(QStringLiteral(".CopiasNoHost")));
    // With an empty file name the address serves as the key of the list, so copies sent to another
    // host or folder are counted apart.
    const QString pasta = QString::fromUtf8(urlDestino(host, {}));
    registro.anota(pasta, estaCopia);
    QStringList enviadas = registro.enviadas(pasta);
    QStringList falhas;
    // Zero or a negative setting still keeps one copy.
    const int manter = std::max(1, opcoes.copiasMantidas);
    // The loop stops as soon as the list is down to `manter`: with 32 names and 30 to keep, two
    // successful deletions end it.
    for (int i = 0; i < enviadas.size() && enviadas.size() > manter; ++i) {
        const QString nome = enviadas[i];
        // The copy just sent is passed over wherever it stands in the list, and a name that does
        // not fit the tool's pattern is not sent for deletion.
        if (nome == estaCopia || !ehNomeCopia(nome))
            continue;
        // Forgetting comes after the deletion, so a name whose deletion throws stays in the
        // register.
        try {
            apagaNoHost(host, nome, opcoes.envio);
            registro.esquece(pasta, nome);
            // removeAt moves the next name into this position; stepping `i` back keeps the loop
            // from skipping it.
            enviadas.removeAt(i--);
        } catch (const Erro& e) {
            falhas << motivoDe(e);
        }
    }
    if (falhas.isEmpty())
        return {};
    // Only the first reason is quoted, beside the number of failures, which keeps the warning
    // short.
    return QStringLiteral("A cópia foi feita e enviada, mas %1 cópia(s) antiga(s) não puderam ser "
                          "apagadas no servidor; nova tentativa no próximo backup. %2")
        .arg(falhas.size())
        .arg(falhas.first());
}

} // namespace

OpcoesBackup opcoesDasConfiguracoes(const QString& pastaBackup) {
    OpcoesBackup o;
    o.pastaBackup = pastaBackup;
    const auto s = configuracao::abre();
    bool ok = false;
    // A missing or non-numeric value leaves `ok` false, and 0 or less is ignored too; in these
    // cases the default from OpcoesBackup stands.
    const int copias = s->value(QStringLiteral("Backup/Copias")).toInt(&ok);
    if (ok && copias > 0)
        o.copiasMantidas = copias;
    o.envio.certificadosCA = s->value(QStringLiteral("Backup/CertificadosCA")).toString();
    o.envio.knownHosts = s->value(QStringLiteral("Backup/KnownHosts")).toString();
    return o;
}

// The order of steps carries the guarantees: lock, clean up, copy, check, rename, rotate, upload.
// An exception skips the remaining steps and leaves `realizado` false, but `arquivo` stays set if
// the copy had already got its final name.
ResultadoBackup executaBackup(const Trabalho& trabalho, const OpcoesBackup& opcoes) {
    ResultadoBackup r;
    QDir pasta(opcoes.pastaBackup);
    const QString nome = nomeCopia(opcoes.momento);
    const QString comprimido = pasta.filePath(nome + QStringLiteral(".parcial"));
    // Declared outside the try so that the cleanup at the end can tell whether the lock was
    // obtained, and so that it is still held while that cleanup runs.
    std::optional<Trava> trava;
    try {
        // A server job has no database folder, so the folder is demanded only for the SQLite file.
        if (!trabalho.servidor && trabalho.pastaBanco.trimmed().isEmpty())
            throw falha(QStringLiteral("O arquivo de trabalho do backup não informa a pasta do "
                                       "banco de dados."));
        if (!criaPastaPrivada(opcoes.pastaBackup))
            throw falha(QStringLiteral("Não foi possível criar a pasta das cópias (%1).")
                            .arg(opcoes.pastaBackup));
        // Must come before removeRestos: the unfinished file of another run in progress matches
        // the same pattern and would be deleted.
        trava.emplace(opcoes.pastaBackup);
        removeRestos(pasta);
        // Names go down to the second, so two runs within one second would collide. Testing here
        // avoids making a whole copy that could not be renamed, as QFile::rename does not
        // overwrite.
        if (pasta.exists(nome))
            throw falha(QStringLiteral("Já existe uma cópia feita neste mesmo segundo; faça o "
                                       "backup de novo."),
                        QStringLiteral("A cópia %1 já existe.").arg(nome));
        // The sequence number is taken while the lock is held, so two runs on this folder do not
        // work it out at the same time. The mark and the file name share the same `momento`.
        const QByteArray marca =
            quadroMarca({proximaSequencia(opcoes.pastaBackup), opcoes.momento,
                         trabalho.servidor ? TipoCopia::Postgresql : TipoCopia::Sqlite});
        if (trabalho.servidor) {
            copiaServidor(*trabalho.servidor, comprimido, marca);
            passo(Passo::ComprimidoFeito);
        } else {
            // A restore cut short leaves the database under another name.
            db::restauracao::recupera(trabalho.pastaBanco);
            // A damaged copy comes back as text in `problema`, not as an exception; it is thrown
            // below, before the rename, so it never gets a final name.
            const QString problema =
                copiaComprimida(db::Connection::databaseFile(trabalho.pastaBanco), comprimido,
                                marca)
                    .problema;
            passo(Passo::ComprimidoFeito);
            if (!problema.isEmpty())
                throw falha(QStringLiteral("A cópia do banco de dados saiu danificada e foi "
                                           "descartada: o banco de dados pode estar com "
                                           "defeito. Chame o suporte técnico."),
                            QStringLiteral("Verificação de integridade: %1").arg(problema));
        }
        // Until this rename the copy exists only as ".parcial"; a file under the final name has
        // therefore passed the steps above.
        if (!QFile::rename(comprimido, pasta.filePath(nome)))
            throw Erro(QStringLiteral("Não foi possível gravar %1.").arg(pasta.filePath(nome)));
        // The folder is synchronised before rotation, so the new name is settled before older
        // copies are removed.
        db::restauracao::sincronizaPasta(opcoes.pastaBackup);
        r.arquivo = pasta.filePath(nome);
        removeCopiasAntigas(opcoes.pastaBackup, opcoes.copiasMantidas, nome);

        if (trabalho.host) {
            try {
                // From here the local copy exists. A Falha is thrown again with a sentence saying
                // so, its technical part unchanged, and the outer catch reports it.
                enviaArquivo(*trabalho.host, r.arquivo, opcoes.envio);
            } catch (const Falha& f) {
                throw falha(
                    f.simples() +
                        QStringLiteral(" A cópia ficou só neste computador (%1).").arg(nome),
                    f.tecnico());
            }
            try {
                r.aviso = rodaNoHost(*trabalho.host, nome, opcoes);
            } catch (const Erro& e) {
                // The copy is made and on the host: a loose end, not a failure.
                r.aviso = motivo(QStringLiteral("A cópia foi feita e enviada, mas as cópias "
                                                "antigas do servidor não foram conferidas."),
                                 e.mensagem());
            }
        }
        // Reached only when nothing above threw past its own handler; a warning in `aviso` does
        // not prevent it.
        r.realizado = true;
    } catch (const Erro& e) {
        r.motivo = motivoDe(e);
    } catch (const std::exception& e) {
        // what() returns bytes in the local encoding, hence the conversion.
        r.motivo = motivo(QStringLiteral("O backup não pôde ser feito."),
                          QString::fromLocal8Bit(e.what()));
    }
    // Only a run that holds the lock owns these names: a refused one must
    // not delete the files of the run under way.
    if (trava)
        QFile::remove(comprimido);
    // After a successful rename the ".parcial" name no longer exists, so the removal above matters
    // only for failed runs.
    return r;
}

} // namespace backupravelo
