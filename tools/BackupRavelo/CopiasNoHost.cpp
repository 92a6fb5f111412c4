/*
 * Keeps folder and name pairs in memory, loaded once from a tab-separated UTF-8 text file that is
 * rewritten whole after each change.
 */
#include "CopiasNoHost.h"

#include "data/GravacaoAtomica.h"

#include <QFile>

namespace backupravelo {

CopiasNoHost::CopiasNoHost(const QString& arquivo) : m_arquivo(arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return; // no copy sent yet
    for (const QByteArray& linha : f.readAll().split('\n')) {
        // The first tab splits the line, so a name may hold tabs but a folder may not. The empty
        // piece after the last newline has no tab and is skipped.
        const int tab = linha.indexOf('\t');
        if (tab > 0)
            m_linhas.append(
                {QString::fromUtf8(linha.left(tab)), QString::fromUtf8(linha.mid(tab + 1))});
    }
}

QStringList CopiasNoHost::enviadas(const QString& pasta) const {
    QStringList nomes;
    for (const auto& [p, nome] : m_linhas)
        if (p == pasta)
            nomes << nome;
    return nomes;
}

void CopiasNoHost::anota(const QString& pasta, const QString& nome) {
    // Removing first moves a name sent again to the end instead of listing it twice.
    m_linhas.removeAll(qMakePair(pasta, nome));
    m_linhas.append({pasta, nome});
    salva();
}

void CopiasNoHost::esquece(const QString& pasta, const QString& nome) {
    m_linhas.removeAll(qMakePair(pasta, nome));
    salva();
}

void CopiasNoHost::salva() const {
    QByteArray dados;
    for (const auto& [p, nome] : m_linhas)
        dados += p.toUtf8() + '\t' + nome.toUtf8() + '\n';
    gravaArquivoAtomico(m_arquivo, dados);
}

} // namespace backupravelo
