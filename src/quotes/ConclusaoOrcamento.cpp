#include "quotes/ConclusaoOrcamento.h"

#include "Erro.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "data/MD.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "db/Table.h"
#include "quotes/ChavesRelatorio.h"
#include "quotes/FormatoNumeros.h"
#include "quotes/ListasOrcamento.h"
#include "shell/BaixaEEspera.h"
#include "shell/Complementos.h"
#include "shell/Download.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

namespace {

// How many rows the quote holds under each item number (more than one only in
// data of an older version).
QHash<int, int> numerosGravados(const QString& tabela, int numeroOrc) {
    db::Query q;
    q.setSql({QStringLiteral("SELECT NumeroLanc FROM %1 WHERE (NumeroOrc) = :Par0").arg(tabela)});
    q.setPar0(numeroOrc);
    q.open();
    QHash<int, int> numeros;
    for (q.first(); !q.eof(); q.next())
        ++numeros[q.field(0).asInteger()];
    q.close();
    return numeros;
}

QString s(const char* texto) {
    return QString::fromUtf8(texto);
}

QVector<db::Table*> tabelasOrcamento() {
    QVector<db::Table*> tabelas{&MD->TbOrcamento, &MD->TbOrcServicos};
    for (const ListaOrcamento& lista : listasOrcamento())
        tabelas.push_back(&(MD->*lista.componente));
    return tabelas;
}

// Lets windows repaint between rows; user input waits, so no second CONCLUIR
// can start inside this one.
void processaPendentes() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
    try {
        db::Connection::transaction(kAliasRavelo, [&] {
            for (db::Table* t : tabelasOrcamento())
                t->open();
            db::Table& orc = MD->TbOrcamento;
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

            db::Table& serv = MD->TbOrcServicos;
            if (serv.locate(QStringLiteral("NumeroOrc"), g.numeroOrc)) {
                serv.edit();
            } else {
                serv.append();
                serv.fieldByName(QStringLiteral("NumeroOrc")).setInteger(g.numeroOrc);
            }
            serv.fieldByName(QStringLiteral("CodCliente")).setInteger(g.codCliente);
            serv.fieldByName(QStringLiteral("Servico")).setString(p.descricao);
            serv.post();

            const QStringList chave{QStringLiteral("NumeroOrc"), QStringLiteral("NumeroLanc")};
            const QVector<ListaOrcamento>& listas = listasOrcamento();
            for (int l = 0; l < 4; ++l) {
                const ListaOrcamento& lista = listas[l];
                db::Table& t = MD->*lista.componente;
                // The item numbers already stored for the quote, read at once:
                // a new item is appended without a search (a new quote has none).
                QHash<int, int> gravados = numerosGravados(lista.tabelaGravada, g.numeroOrc);
                for (const ItemConcluido& item : c.itens[l]) {
                    const int copias = gravados.take(item.numeroLanc);
                    // One stored row per wizard row.
                    for (int extra = 1; extra < copias; ++extra)
                        if (t.locate(chave, {g.numeroOrc, item.numeroLanc}))
                            t.deleteRecord();
                    if (copias > 0 && t.locate(chave, {g.numeroOrc, item.numeroLanc})) {
                        t.edit();
                    } else {
                        t.append();
                        t.fieldByName(QStringLiteral("NumeroOrc")).setInteger(g.numeroOrc);
                        t.fieldByName(QStringLiteral("NumeroLanc")).setInteger(item.numeroLanc);
                    }
                    t.fieldByName(QStringLiteral("CodCliente")).setInteger(g.codCliente);
                    t.fieldByName(lista.campoDescricao).setString(item.descricao);
                    if (lista.temQuantidade)
                        t.fieldByName(QStringLiteral("Quantidade")).setValue(item.quantidade);
                    t.fieldByName(QStringLiteral("Valor")).setValue(item.valor);
                    t.post();
                    processaPendentes();
                }
                // The stored list becomes exactly the wizard's: items removed
                // there go here too, or a reopened quote would bring them back.
                for (auto it = gravados.cbegin(); it != gravados.cend(); ++it) {
                    const int numero = it.key();
                    while (t.locate(chave, {g.numeroOrc, numero}))
                        t.deleteRecord();
                    processaPendentes();
                }
            }
        });
    } catch (...) {
        // Rolled back: what the components hold of this run is gone too.
        for (db::Table* t : tabelasOrcamento()) {
            t->cancel();
            t->close();
        }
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

    // "Servicos.tmp": made anew, one row with the whole description.
    tabelaServicos.close();
    tabelaServicos.setFreeTablePath(caminhos::servicosTmp());
    if (tabelaServicos.exists())
        tabelaServicos.deleteTable();
    {
        db::Table criacao;
        criacao.setFreeTablePath(caminhos::servicosTmp());
        criacao.createTable({{QStringLiteral("Servico"), db::FieldType::Text, 0}});
    }
    tabelaServicos.open();
    tabelaServicos.append();
    tabelaServicos.fieldByName(QStringLiteral("Servico")).setString(p.descricao);
    tabelaServicos.post();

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
