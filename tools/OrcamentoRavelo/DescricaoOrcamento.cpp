/*
 * Turns the report description and the services table into one DescricaoOrcamento, stopping with
 * Erro at the first value that does not pass. Obligatory keys go through exige and then, where a
 * number is wanted, through inteiro or leNumero, which get a "section/key" label for their
 * messages; optional keys are read straight from the ini. Item lists follow the definitions in
 * listasOrcamento(), and PDF paths must pass caminhoPdf. Texts are composed last, once both files
 * have been read. The quote's date is not set here and stays invalid.
 */
#include "DescricaoOrcamento.h"

#include "Erro.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "db/Connection.h"
#include "db/Table.h"
#include "quotes/ChavesRelatorio.h"
#include "quotes/ListasOrcamento.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

// Only the key's presence is checked; the value is returned unjudged, so callers that need a
// number or a path must check it themselves.
QString exige(const ArquivoIni& ini, const QString& secao, const QString& chave) {
    if (!ini.contem(secao, chave))
        throw Erro(
            QStringLiteral("Relatorio.ini: falta a chave %1 da seção [%2]").arg(chave, secao));
    return ini.valor(secao, chave);
}

// toInt also returns 0 on failure, so `ok` is what tells a real "0" from bad text. Blanks around
// the number are accepted, but "12,0" or a value outside the range of int is refused.
int inteiro(const QString& texto, const QString& onde) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Erro(
            QStringLiteral("Relatorio.ini: %1 não é um número inteiro: '%2'").arg(onde, texto));
    return v;
}

// Only files of the data root's PDF folder are written: the description is a
// file anyone with access to TMP could change.
QString caminhoPdf(const QString& caminho, const QString& onde) {
    const QFileInfo fi(caminho);
    const QString pasta = QDir(caminhos::pdf()).absolutePath();
    // The folder must be equal, not just a beginning: a PDF in a subfolder is refused too. The
    // suffix may be in either case, so "X.PDF" passes.
    if (caminho.trimmed().isEmpty() || fi.absolutePath() != pasta ||
        fi.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        throw Erro(QStringLiteral("Relatorio.ini: %1 deve ser um arquivo .pdf da pasta %2: '%3'")
                       .arg(onde, pasta, caminho));
    return fi.absoluteFilePath();
}

// Texts are laid out in composed form: a name stored with its accents apart
// (letter + combining mark) would print the mark beside the letter. Paths
// are left as they are.
void compoeTextos(DescricaoOrcamento& d) {
    const auto nfc = [](QString& s) { s = s.normalized(QString::NormalizationForm_C); };
    // List titles and column labels are not in these loops because they come from
    // listasOrcamento(), not from the files read.
    for (QString* s : {&d.nomeRelatorio, &d.nome, &d.endereco, &d.numeroEndereco, &d.complemento,
                       &d.bairro, &d.cep, &d.cidade, &d.uf, &d.servicos})
        nfc(*s);
    for (ContatoCliente& c : d.contatos)
        for (QString* s : {&c.ddd, &c.fone, &c.email})
            nfc(*s);
    for (ListaItens& l : d.listas)
        for (ItemOrcamento& i : l.itens)
            nfc(i.descricao);
}

} // namespace

double leNumero(const QString& texto, const QString& onde) {
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || t.count(QLatin1Char('.')) > 1)
        throw Erro(QStringLiteral("Relatorio.ini: %1 não é um número: '%2'").arg(onde, texto));
    return v;
}

DescricaoOrcamento leDescricao(const QString& relatorioIni, const QString& servicosTmp) {
    if (!QFileInfo::exists(relatorioIni))
        throw Erro(QStringLiteral("arquivo não encontrado: %1").arg(relatorioIni));
    const ArquivoIni ini = ArquivoIni::le(relatorioIni);
    namespace S = secaoRelatorio;
    namespace K = chaveRelatorio;
    namespace V = valorRelatorio;
    const auto onde = [](const char* secao, const char* chave) {
        return QString::fromLatin1(secao) + QLatin1Char('/') + QString::fromLatin1(chave);
    };
    DescricaoOrcamento d;
    d.numero = inteiro(exige(ini, S::Registro, K::NumeroOrc), onde(S::Registro, K::NumeroOrc));
    // Zero and negative numbers convert without error, so they need this check of their own.
    if (d.numero <= 0)
        throw Erro(QStringLiteral("Relatorio.ini: número de orçamento inválido: %1").arg(d.numero));
    d.nomeRelatorio = ini.valor(S::Registro, K::NomeRelatorio, V::NomeRelatorio);
    d.nome = exige(ini, S::Destinatario, K::Nome);
    // The key's presence is kept apart from its value: without it the document prints no address
    // lines, even if district, city or CEP were read.
    d.temEndereco = ini.contem(S::Destinatario, K::Endereco);
    d.endereco = ini.valor(S::Destinatario, K::Endereco);
    d.numeroEndereco = ini.valor(S::Destinatario, K::Numero);
    d.complemento = ini.valor(S::Destinatario, K::Complemento);
    d.bairro = ini.valor(S::Destinatario, K::Bairro);
    d.cep = ini.valor(S::Destinatario, K::Cep);
    d.cidade = ini.valor(S::Destinatario, K::Cidade);
    d.uf = ini.valor(S::Destinatario, K::UF);
    // The contact count is optional, but once its section exists it is binding: with 2, the
    // sections numbered 1 and 2 must both be there. Contact sections numbered above the count are
    // ignored, and a count of zero or less gives no contacts.
    if (ini.contemSecao(S::QtdeTelefones)) {
        const int n = inteiro(exige(ini, S::QtdeTelefones, K::NumeroTelefones),
                              onde(S::QtdeTelefones, K::NumeroTelefones));
        for (int i = 1; i <= n; ++i) {
            const QString s = QString::fromLatin1(S::PrefixoContato) + QString::number(i);
            if (!ini.contemSecao(s))
                throw Erro(QStringLiteral("Relatorio.ini: falta a seção [%1]").arg(s));
            d.contatos.push_back(
                {ini.valor(s, K::DDD), ini.valor(s, K::Fone), ini.valor(s, K::Email)});
        }
    }
    // The services PDF is not optional: a value other than V::Sim, compared with case, is an error
    // rather than a way to skip it.
    if (exige(ini, S::PdfServicos, K::GerarPDF) != QLatin1String(V::Sim))
        throw Erro(QStringLiteral("Relatorio.ini: [%1] %2 deve ser %3")
                       .arg(S::PdfServicos, K::GerarPDF, V::Sim));
    d.caminhoPdf =
        caminhoPdf(exige(ini, S::PdfServicos, K::Caminho), onde(S::PdfServicos, K::Caminho));

    const QStringList secoes = ini.secoes();
    // Each definition adds one list, even when it has no items, so `d.listas` keeps the order of
    // listasOrcamento().
    for (const ListaOrcamento& def : listasOrcamento()) {
        ListaItens lista;
        lista.titulo = def.tituloDocumento;
        lista.rotuloDescricao = def.rotuloDocumento;
        lista.temQuantidade = def.temQuantidade;
        // A section belongs to the list if its name starts with the prefix, in either case. Items
        // keep the order of `secoes`; their numbers are checked neither for order nor for repeats.
        for (const QString& s : secoes) {
            if (!s.startsWith(def.prefixoSecao, Qt::CaseInsensitive))
                continue;
            const auto em = [&s](const char* chave) {
                return s + QLatin1Char('/') + QString::fromLatin1(chave);
            };
            ItemOrcamento item;
            item.numero = inteiro(exige(ini, s, K::NumeroLanc), em(K::NumeroLanc));
            item.descricao = exige(ini, s, def.campoDescricao);
            if (def.temQuantidade)
                item.quantidade = leNumero(exige(ini, s, K::Quantidade), em(K::Quantidade));
            item.valor = leNumero(exige(ini, s, K::Valor), em(K::Valor));
            lista.itens.push_back(item);
        }
        // The declared count guards against lost or surplus items: 3 declared with 2 sections
        // found is an error. Without a count section 0 is assumed, so an empty list needs none,
        // but a list with items does.
        const QString& contagem = def.secaoContagem;
        const int declarados =
            ini.contemSecao(contagem)
                ? inteiro(exige(ini, contagem, K::NumeroItens),
                          contagem + QLatin1Char('/') + QString::fromLatin1(K::NumeroItens))
                : 0;
        if (declarados != lista.itens.size())
            throw Erro(QStringLiteral("Relatorio.ini: [%1] declara %2 itens, há %3")
                           .arg(contagem)
                           .arg(declarados)
                           .arg(lista.itens.size()));
        d.listas.push_back(lista);
    }
    d.total =
        leNumero(exige(ini, S::Totalizacao, K::TotalGeral), onde(S::Totalizacao, K::TotalGeral));
    // Unlike the services PDF, this one may be declined, but the key must still say which. The
    // path is required only when it is wanted.
    const QString complemento = exige(ini, S::PdfComplemento, K::GerarPDF);
    if (complemento != QLatin1String(V::Sim) && complemento != QLatin1String(V::Nao))
        throw Erro(QStringLiteral("Relatorio.ini: [%1] %2 deve ser %3 ou %4")
                       .arg(S::PdfComplemento, K::GerarPDF, V::Sim, V::Nao));
    d.geraComplemento = complemento == QLatin1String(V::Sim);
    if (d.geraComplemento)
        d.caminhoComplemento = caminhoPdf(exige(ini, S::PdfComplemento, K::Caminho),
                                          onde(S::PdfComplemento, K::Caminho));

    if (!QFileInfo::exists(servicosTmp))
        throw Erro(QStringLiteral("arquivo não encontrado: %1").arg(servicosTmp));
    db::Table servicos;
    servicos.setFreeTablePath(servicosTmp);
    servicos.open();
    // Only the row the table stands on after open() is read. A table without rows leaves the text
    // empty, which the document shows as "(sem descrição)".
    if (!servicos.isEmpty())
        d.servicos = servicos.fieldByName(QStringLiteral("Servico")).asString();
    servicos.close();
    db::Connection::closeFreeTable(servicosTmp);
    compoeTextos(d);
    return d;
}
