#include "quotes/ConclusaoOrcamento.h"

#include "Erro.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "data/GravacaoAtomica.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Dialeto.h"
#include "db/Execucao.h"
#include "db/Query.h"
#include "db/Table.h"
#include "db/TamanhoCampo.h"
#include "quotes/ChavesRelatorio.h"
#include "quotes/FormatoNumeros.h"
#include "quotes/ListasOrcamento.h"
#include "shell/BaixaEEspera.h"
#include "shell/Complementos.h"
#include "shell/Download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>

namespace {

QString s(const char* texto) {
    return QString::fromUtf8(texto);
}

// A statement storing one list's items, compiled once and run for item after
// item: compiling it again for every item was most of the time a long quote
// took to store.
class ComandoRepetido {
public:
    ComandoRepetido(QString texto, const QString& lista)
        : m_texto(std::move(texto)), m_lista(lista) {}

    // Runs the statement for item `numero` with `valores` bound by position.
    void executa(const QVariantList& valores, int numero) {
        if (!m_preparado) {
            // The first run goes through the layer, which tells the file's own
            // conditions (locked, disk full, ...) in its words.
            db::Vinculos vinculos;
            vinculos.reserve(valores.size());
            for (const QVariant& v : valores)
                vinculos.push_back({{}, v});
            db::executa(m_q, m_texto, vinculos);
            m_preparado = true;
            return;
        }
        for (int i = 0; i < valores.size(); ++i)
            m_q.bindValue(i, valores[i]);
        if (!m_q.exec())
            throw ErroBanco(
                QStringLiteral("Não foi possível gravar o item %1 da lista \"%2\" no "
                               "banco de dados.\n\n%3\nComando SQL: %4")
                    .arg(QString::number(numero), m_lista, m_q.lastError().text(), m_texto));
    }

private:
    QString m_texto;
    QString m_lista;
    QSqlQuery m_q{db::Connection::database(kAliasRavelo)};
    bool m_preparado = false;
};

// The keys of the rows `tabela` holds for the quote, by item number, the first
// stored first (more than one under a number only in data of an older version).
QHash<int, QVector<qint64>> linhasGravadas(const QString& tabela, int numeroOrc) {
    const QString chave = QString::fromLatin1(db::kRowKey);
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::executa(q,
                QStringLiteral("SELECT %1, NumeroLanc FROM %2 WHERE NumeroOrc = ? ORDER BY %1")
                    .arg(chave, tabela),
                {{{}, numeroOrc}});
    QHash<int, QVector<qint64>> linhas;
    while (q.next())
        linhas[q.value(1).toInt()].push_back(q.value(0).toLongLong());
    if (q.lastError().isValid())
        throw ErroBanco(QStringLiteral("Não foi possível ler os itens gravados em %1.\n\n%2")
                            .arg(tabela, q.lastError().text()));
    return linhas;
}

// The description row of the quote: the first one it has is rewritten, or a
// new one is stored.
void gravaDescricao(const OrcamentoGravado& g, const QString& descricao) {
    const QString chave = QString::fromLatin1(db::kRowKey);
    QSqlQuery q(db::Connection::database(kAliasRavelo));
    db::executa(q,
                QStringLiteral("SELECT %1 FROM OrcamentoServicos WHERE NumeroOrc = ? ORDER BY %1")
                    .arg(chave),
                {{{}, g.numeroOrc}});
    const bool existe = q.next();
    const qint64 linha = existe ? q.value(0).toLongLong() : 0;
    if (!existe && q.lastError().isValid())
        throw ErroBanco(QStringLiteral("Não foi possível ler a descrição do orçamento.\n\n%1")
                            .arg(q.lastError().text()));
    q.finish();
    if (existe)
        db::executa(q,
                    QStringLiteral("UPDATE OrcamentoServicos SET CodCliente = ?, Servico = ? "
                                   "WHERE %1 = ?")
                        .arg(chave),
                    {{{}, g.codCliente}, {{}, descricao}, {{}, linha}});
    else
        db::executa(q,
                    QStringLiteral("INSERT INTO OrcamentoServicos (NumeroOrc, CodCliente, Servico) "
                                   "VALUES (?, ?, ?)"),
                    {{{}, g.numeroOrc}, {{}, g.codCliente}, {{}, descricao}});
}

// "Servicos.tmp": made anew, one row with the whole description, and opened
// in `tabela`. It is built aside without waiting for the disk at each step of
// the engine, and put in place by the checked atomic write: one wait for the
// disk, and a crash leaves either no file or a whole one.
void gravaServicosTmp(db::Table& tabela, const QString& descricao) {
    const QString destino = caminhos::servicosTmp();
    tabela.close();
    tabela.setFreeTablePath(destino);
    // Also a journal a crash may have left, even without its table: the
    // engine would replay it into the new file.
    tabela.deleteTable();
    const QString pastaDestino = QFileInfo(destino).absolutePath();
    QDir().mkpath(pastaDestino); // a failure is told by the folder below
    const QTemporaryDir pasta(pastaDestino + QStringLiteral("/.ServicosXXXXXX"));
    if (!pasta.isValid())
        throw Erro(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                       .arg(destino, pasta.errorString()));
    // The same file name, so the same table name.
    const QString rascunho = pasta.filePath(QFileInfo(destino).fileName());
    QByteArray bytes;
    try {
        db::Table t;
        t.setFreeTablePath(rascunho);
        const QString conexao = db::Connection::freeTableConnection(rascunho);
        db::Dialeto::of(conexao).dontWaitForDisk(conexao);
        t.createTable({{QStringLiteral("Servico"), db::FieldType::Text, 0}});
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Servico")).setString(descricao);
        t.post();
        t.close();
        db::Connection::closeFreeTable(rascunho);
        QFile f(rascunho);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(rascunho, f.errorString()));
        bytes = f.readAll();
        if (bytes.size() != f.size())
            throw Erro(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                           .arg(rascunho, f.errorString()));
    } catch (...) {
        db::Connection::closeFreeTable(rascunho);
        throw;
    }
    gravaArquivoAtomico(destino, bytes);
    tabela.open();
}

// Makes the stored list the wizard's: the rows of the same item numbers
// rewritten, new items added, the others (and copies of older data) deleted.
void gravaLista(const ListaOrcamento& lista, const OrcamentoGravado& g,
                const QVector<ItemConcluido>& itens) {
    const QString& tabela = lista.tabelaGravada;
    const QString chave = QString::fromLatin1(db::kRowKey);
    // As the table's field would: a longer description keeps what fits.
    const int tamanho = db::tamanhoCampo(kAliasRavelo, tabela, lista.campoDescricao);
    QStringList campos{QStringLiteral("CodCliente"), lista.campoDescricao};
    if (lista.temQuantidade)
        campos << QStringLiteral("Quantidade");
    campos << QStringLiteral("Valor");
    const QString marcas = QStringLiteral(", ?").repeated(campos.size());
    ComandoRepetido insere(QStringLiteral("INSERT INTO %1 (NumeroOrc, NumeroLanc, %2) "
                                          "VALUES (?, ?%3)")
                               .arg(tabela, campos.join(QLatin1String(", ")), marcas),
                           lista.nome);
    ComandoRepetido altera(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                               .arg(tabela, campos.join(QLatin1String(" = ?, ")), chave),
                           lista.nome);
    ComandoRepetido exclui(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tabela, chave),
                           lista.nome);

    QHash<int, QVector<qint64>> gravadas = linhasGravadas(tabela, g.numeroOrc);
    QVariantList valores;
    for (const ItemConcluido& item : itens) {
        valores.clear();
        valores << g.codCliente << db::toStored(db::FieldType::Text, tamanho, item.descricao);
        if (lista.temQuantidade)
            valores << db::toStored(db::FieldType::Float, 0, item.quantidade);
        valores << db::toStored(db::FieldType::Float, 0, item.valor);
        const QVector<qint64> linhas = gravadas.take(item.numeroLanc);
        if (linhas.isEmpty()) {
            valores.prepend(item.numeroLanc);
            valores.prepend(g.numeroOrc);
            insere.executa(valores, item.numeroLanc);
            continue;
        }
        // One stored row per wizard row.
        for (qsizetype i = 1; i < linhas.size(); ++i)
            exclui.executa({linhas[i]}, item.numeroLanc);
        valores << linhas.first();
        altera.executa(valores, item.numeroLanc);
    }
    // Items removed in the wizard go here too, or a reopened quote would
    // bring them back; in the order they were stored.
    QVector<std::pair<qint64, int>> removidas;
    for (auto it = gravadas.cbegin(); it != gravadas.cend(); ++it)
        for (const qint64 linha : it.value())
            removidas.push_back({linha, it.key()});
    std::sort(removidas.begin(), removidas.end());
    for (const auto& [linha, numero] : removidas)
        exclui.executa({linha}, numero);
}

QString motivoSemPdf(const ExecucaoComplemento& e) {
    using S = ExecucaoComplemento::Situacao;
    const QString programa = arquivoComplemento(Complemento::Orcamento);
    switch (e.situacao) {
    case S::Ausente:
        return s("O gerador de relatórios não está instalado e não pôde ser baixado. Verifique a "
                 "conexão com a internet e conclua de novo.\n\nArquivo não encontrado: ") +
               programa;
    case S::Recusado:
        return s("O gerador de relatórios foi recusado: o arquivo não confere com a versão "
                 "registrada e foi excluído. Ele será baixado de novo no próximo CONCLUIR.\n\n"
                 "Resumo SHA-256 diferente do registrado em Digest/") +
               nomeComplemento(Complemento::Orcamento) + QStringLiteral(": ") + programa;
    case S::NaoIniciado:
        return s("O gerador de relatórios não pôde ser iniciado.\n\n") + programa +
               QStringLiteral(": ") + e.falha;
    case S::Terminou:
        break;
    }
    QString texto;
    if (!e.saidaNormal)
        texto = s("O gerador de relatórios foi interrompido antes de terminar.");
    else if (e.codigoSaida != 0)
        texto = s("O gerador de relatórios terminou com erro (código %1).").arg(e.codigoSaida);
    else
        texto = s("O gerador de relatórios terminou sem gerar o PDF do orçamento.");
    if (!e.erroPadrao.isEmpty())
        texto += QStringLiteral("\n\n") + e.erroPadrao;
    return texto;
}

} // namespace

OrcamentoConvertido converteOrcamento(const PedidoConclusao& p) {
    OrcamentoConvertido c;
    // An empty date or total is a conversion error, as any other bad text:
    // nothing is stored with a hole in it.
    if (p.data.trimmed().isEmpty())
        throw ErroConversao(QStringLiteral("'%1' não é uma data válida").arg(p.data));
    c.data =
        db::fromStored(db::FieldType::Date, db::toStored(db::FieldType::Date, 0, p.data)).toDate();
    if (p.total.trimmed().isEmpty())
        throw ErroConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(p.total));
    c.total = db::toStored(db::FieldType::Float, 0, p.total).toDouble();

    const QVector<ListaOrcamento>& listas = listasOrcamento();
    for (int l = 0; l < 4; ++l) {
        const ListaOrcamento& lista = listas[l];
        db::Table* t = p.listas[l];
        if (!t)
            throw Erro(QStringLiteral("A lista %1 não está aberta.").arg(lista.nome));
        t->open();
        QSet<int> numeros;
        for (t->first(); !t->eof(); t->next()) {
            ItemConcluido item;
            item.numeroLanc = t->fieldByName(QStringLiteral("NumeroLanc")).asInteger();
            item.descricao = t->fieldByName(lista.campoDescricao).asString();
            if (lista.temQuantidade)
                item.quantidade = t->fieldByName(QStringLiteral("Quantidade")).value();
            item.valor = t->fieldByName(QStringLiteral("Valor")).value();
            if (numeros.contains(item.numeroLanc))
                throw Erro(QStringLiteral("A lista \"%1\" tem mais de um item com o número %2. "
                                          "Exclua um deles e lance-o de novo antes de concluir.")
                               .arg(lista.nome)
                               .arg(item.numeroLanc));
            numeros.insert(item.numeroLanc);
            c.itens[l].push_back(item);
        }
    }
    return c;
}

OrcamentoGravado gravaOrcamento(const PedidoConclusao& p, const OrcamentoConvertido& c) {
    OrcamentoGravado g;
    db::Table& orc = MD->TbOrcamento;
    try {
        db::Connection::transaction(kAliasRavelo, [&] {
            // The header through its table: a new quote's number is the one
            // the table gives its new row.
            orc.open();
            if (p.numeroOrcAtual != 0) {
                if (!orc.locate(QStringLiteral("NumeroOrc"), p.numeroOrcAtual))
                    throw ErroBanco(
                        QStringLiteral("O orçamento nº %1 não existe mais.").arg(p.numeroOrcAtual));
                orc.edit();
            } else {
                orc.append();
                orc.fieldByName(QStringLiteral("CodCliente")).setInteger(p.codCliente);
                orc.fieldByName(QStringLiteral("Nome")).setString(p.nomeCliente);
            }
            orc.fieldByName(QStringLiteral("DataOrc")).setDate(c.data);
            orc.fieldByName(QStringLiteral("TotalGeral")).setFloat(c.total);
            orc.post();
            g.numeroOrc = orc.fieldByName(QStringLiteral("NumeroOrc")).asInteger();
            g.codCliente = orc.fieldByName(QStringLiteral("CodCliente")).asInteger();

            gravaDescricao(g, p.descricao);
            const QVector<ListaOrcamento>& listas = listasOrcamento();
            for (int l = 0; l < 4; ++l)
                gravaLista(listas[l], g, c.itens[l]);
        });
    } catch (...) {
        // Rolled back: what the header's table holds of this run is gone too.
        orc.cancel();
        orc.close();
        throw;
    }
    return g;
}

void descreveOrcamento(const OrcamentoGravado& g, const PedidoConclusao& p,
                       const OrcamentoConvertido& c, db::Table& tabelaServicos) {
    // A run that fails from here on leaves no description of another quote.
    if (QFile::exists(caminhos::relatorioIni()) && !QFile::remove(caminhos::relatorioIni()))
        throw Erro(QStringLiteral("Não foi possível excluir %1.").arg(caminhos::relatorioIni()));

    ArquivoIni ini;
    const QString numero = QString::number(g.numeroOrc);
    namespace S = secaoRelatorio;
    namespace K = chaveRelatorio;
    namespace V = valorRelatorio;
    ini.grava(S::Registro, K::TipoVenda, V::TipoVenda);
    ini.grava(S::Registro, K::NomeRelatorio, V::NomeRelatorio);
    ini.grava(S::Registro, K::NumeroOrc, numero);
    ini.grava(S::Registro, K::TituloRelatorio, V::TituloRelatorio);

    // Queries of this step's own: the client registry, open beside the wizard,
    // keeps showing its client in MD's address and contact queries.
    ini.grava(S::Destinatario, K::Nome, p.nomeCliente);
    db::Query enderecos;
    enderecos.setSql({QStringLiteral("SELECT * FROM CadClientesEnd WHERE (CodCliente) = :Par0")});
    enderecos.setPar0(g.codCliente);
    enderecos.open();
    if (!enderecos.isEmpty()) {
        enderecos.first();
        // The keys are named as the address fields.
        for (const char* campo :
             {K::Endereco, K::Numero, K::Complemento, K::Bairro, K::Cep, K::Cidade, K::UF})
            ini.grava(S::Destinatario, campo,
                      enderecos.fieldByName(QString::fromLatin1(campo)).asString());
    }
    enderecos.close();

    db::Query contatos;
    contatos.setSql({QStringLiteral("SELECT * FROM CadClientesFone WHERE (CodCliente) = :Par0")});
    contatos.setPar0(g.codCliente);
    contatos.open();
    int i = 0;
    QVector<std::array<QString, 3>> fones;
    for (contatos.first(); !contatos.eof(); contatos.next())
        fones.push_back({contatos.fieldByName(QStringLiteral("DDD")).asString(),
                         contatos.fieldByName(QStringLiteral("Fone")).asString(),
                         contatos.fieldByName(QStringLiteral("Email")).asString()});
    contatos.close();
    if (!fones.isEmpty())
        ini.grava(S::QtdeTelefones, K::NumeroTelefones, QString::number(fones.size()));
    for (const auto& f : fones) {
        const QString secao = QString::fromLatin1(S::PrefixoContato) + QString::number(++i);
        ini.grava(secao, K::DDD, f[0]);
        ini.grava(secao, K::Fone, f[1]);
        ini.grava(secao, K::Email, f[2]);
    }

    gravaServicosTmp(tabelaServicos, p.descricao);

    ini.grava(S::PdfServicos, K::GerarPDF, V::Sim);
    ini.grava(S::PdfServicos, K::Caminho, caminhos::pdfOrcamento(g.numeroOrc));
    bool temItens = false;
    const QVector<ListaOrcamento>& listas = listasOrcamento();
    for (int l = 0; l < 4; ++l) {
        const ListaOrcamento& def = listas[l];
        if (c.itens[l].isEmpty())
            continue;
        temItens = true;
        ini.grava(def.secaoContagem, K::NumeroItens, QString::number(c.itens[l].size()));
        for (const ItemConcluido& item : c.itens[l]) {
            const QString secao = def.prefixoSecao + QString::number(item.numeroLanc);
            ini.grava(secao, K::NumeroLanc, QString::number(item.numeroLanc));
            ini.grava(secao, def.campoDescricao, item.descricao);
            if (def.temQuantidade)
                ini.grava(secao, K::Quantidade, formataQuantidade(item.quantidade.toDouble()));
            ini.grava(secao, K::Valor, formataValor(item.valor.toDouble()));
        }
    }
    ini.grava(S::Totalizacao, K::TotalGeral, formataValor(c.total));
    ini.grava(S::PdfComplemento, K::GerarPDF, temItens ? V::Sim : V::Nao);
    if (temItens)
        ini.grava(S::PdfComplemento, K::Caminho, caminhos::pdfComplemento(g.numeroOrc));

    ini.salvaPreferindo1252(caminhos::relatorioIni());
}

QString ResultadoConclusao::anexos() const {
    return pdfComplemento.isEmpty() ? pdfOrcamento
                                    : pdfOrcamento + QLatin1Char(';') + pdfComplemento;
}

ResultadoConclusao concluiOrcamento(const PedidoConclusao& p, db::Table& tabelaServicos,
                                    const ComEspera& comEspera) {
    const OrcamentoConvertido c = converteOrcamento(p);
    const OrcamentoGravado g = gravaOrcamento(p, c);
    descreveOrcamento(g, p, c, tabelaServicos);

    QString falhaDownload; // the fetch's own reason, told with a missing generator
    if (!QFileInfo::exists(arquivoComplemento(Complemento::Orcamento))) {
        QObject contexto; // on this thread: the reason arrives here, not on the worker's
        QObject::connect(&componenteDownload(), &ComponenteDownload::falhou, &contexto,
                         [&falhaDownload](const QString& m) { falhaDownload = m; });
        const auto baixa = [] {
            BaixaComplemento(Complemento::Orcamento);
            Finalizado = false;
        };
        if (comEspera)
            comEspera(baixa);
        else
            baixa();
    }
    // The PDFs of an earlier run (perhaps already mailed) go only once the
    // generator is really starting.
    const ExecucaoComplemento execucao = executaComplementoRelatando(
        Complemento::Orcamento, [&] { apagaPdfsOrcamento(g.numeroOrc); });

    ResultadoConclusao r;
    r.numeroOrc = g.numeroOrc;
    r.pdfOrcamento = caminhos::pdfOrcamento(g.numeroOrc);
    r.pdfGerado = execucao.situacao == ExecucaoComplemento::Situacao::Terminou &&
                  QFileInfo::exists(r.pdfOrcamento);
    if (!r.pdfGerado) {
        r.motivoSemPdf = motivoSemPdf(execucao);
        if (execucao.situacao == ExecucaoComplemento::Situacao::Ausente && !falhaDownload.isEmpty())
            r.motivoSemPdf += QStringLiteral("\n") + falhaDownload;
        return r;
    }
    if (QFileInfo::exists(caminhos::pdfComplemento(g.numeroOrc)))
        r.pdfComplemento = caminhos::pdfComplemento(g.numeroOrc);
    r.assunto = s("Orçamento");
    r.corpo = QStringList{QStringLiteral("Prezado cliente ") + p.nomeCliente + QLatin1Char(','),
                          QString(),
                          s("Em anexo está o orçamento em formato PDF n° ") +
                              QString::number(g.numeroOrc) + s(" para sua avaliação"),
                          QString(),
                          s("Obrigado,"),
                          QString(),
                          s("Ravelo Móveis e Decorações")};
    return r;
}
