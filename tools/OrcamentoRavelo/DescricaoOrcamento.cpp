#include "DescricaoOrcamento.h"

#include "Erro.h"
#include "data/ArquivoIni.h"
#include "data/Caminhos.h"
#include "db/Connection.h"
#include "db/Table.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

struct DefLista {
    const char* contagem; // "QtdeServExec"
    const char* secao;    // "ServicoExecutado=" + NumeroLanc
    const char* campo;    // description key
    bool temQuantidade;
    const char* titulo;
    const char* rotulo;
};

const DefLista kListas[] = {
    {"QtdeServExec", "ServicoExecutado=", "ServicoExec", false, "Serviços Executados",
     "Serviço executado"},
    {"QtdeMatUtil", "MaterialUtilizado=", "MaterialUtil", true, "Materiais Utilizados",
     "Material utilizado"},
    {"QtdeMatContaCli", "MaterialContaCli=", "MaterialContaCli", true,
     "Materiais por Conta do Cliente", "Material por conta do cliente"},
    {"QtdeServExtra", "ServicoExtra=", "ServicoExtra", false, "Serviços Extras", "Serviço extra"},
};

QString exige(const ArquivoIni& ini, const QString& secao, const QString& chave) {
    if (!ini.contem(secao, chave))
        throw Erro(
            QStringLiteral("Relatorio.ini: falta a chave %1 da seção [%2]").arg(chave, secao));
    return ini.valor(secao, chave);
}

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
    DescricaoOrcamento d;
    d.numero = inteiro(exige(ini, "Registro", "NumeroOrc"), "Registro/NumeroOrc");
    if (d.numero <= 0)
        throw Erro(QStringLiteral("Relatorio.ini: número de orçamento inválido: %1").arg(d.numero));
    d.nomeRelatorio = ini.valor("Registro", "NomeRelatorio", QStringLiteral("ORÇAMENTO"));
    d.nome = exige(ini, "Destinatario", "Nome");
    d.temEndereco = ini.contem("Destinatario", "Endereco");
    d.endereco = ini.valor("Destinatario", "Endereco");
    d.numeroEndereco = ini.valor("Destinatario", "Numero");
    d.complemento = ini.valor("Destinatario", "Complemento");
    d.bairro = ini.valor("Destinatario", "Bairro");
    d.cep = ini.valor("Destinatario", "Cep");
    d.cidade = ini.valor("Destinatario", "Cidade");
    d.uf = ini.valor("Destinatario", "UF");
    if (ini.contemSecao("QtdeTelefones")) {
        const int n = inteiro(exige(ini, "QtdeTelefones", "NumeroTelefones"),
                              "QtdeTelefones/NumeroTelefones");
        for (int i = 1; i <= n; ++i) {
            const QString s = QStringLiteral("Destinatario=%1").arg(i);
            if (!ini.contemSecao(s))
                throw Erro(QStringLiteral("Relatorio.ini: falta a seção [%1]").arg(s));
            d.contatos.push_back(
                {ini.valor(s, "DDD"), ini.valor(s, "Fone"), ini.valor(s, "Email")});
        }
    }
    if (exige(ini, "PDF_Servicos", "GerarPDF") != QLatin1String("S"))
        throw Erro(QStringLiteral("Relatorio.ini: [PDF_Servicos] GerarPDF deve ser S"));
    d.caminhoPdf = caminhoPdf(exige(ini, "PDF_Servicos", "Caminho"), "PDF_Servicos/Caminho");

    const QStringList secoes = ini.secoes();
    for (const DefLista& def : kListas) {
        ListaItens lista;
        lista.titulo = QString::fromUtf8(def.titulo);
        lista.rotuloDescricao = QString::fromUtf8(def.rotulo);
        lista.temQuantidade = def.temQuantidade;
        const QString prefixo = QString::fromLatin1(def.secao);
        for (const QString& s : secoes) {
            if (!s.startsWith(prefixo, Qt::CaseInsensitive))
                continue;
            ItemOrcamento item;
            item.numero = inteiro(exige(ini, s, "NumeroLanc"), s + "/NumeroLanc");
            item.descricao = exige(ini, s, QString::fromLatin1(def.campo));
            if (def.temQuantidade)
                item.quantidade = leNumero(exige(ini, s, "Quantidade"), s + "/Quantidade");
            item.valor = leNumero(exige(ini, s, "Valor"), s + "/Valor");
            lista.itens.push_back(item);
        }
        const QString contagem = QString::fromLatin1(def.contagem);
        const int declarados =
            ini.contemSecao(contagem)
                ? inteiro(exige(ini, contagem, "NumeroItens"), contagem + "/NumeroItens")
                : 0;
        if (declarados != lista.itens.size())
            throw Erro(QStringLiteral("Relatorio.ini: [%1] declara %2 itens, há %3")
                           .arg(contagem)
                           .arg(declarados)
                           .arg(lista.itens.size()));
        d.listas.push_back(lista);
    }
    d.total = leNumero(exige(ini, "Totalizacao", "TotalGeral"), "Totalizacao/TotalGeral");
    const QString complemento = exige(ini, "PDF_Complemento", "GerarPDF");
    if (complemento != QLatin1String("S") && complemento != QLatin1String("N"))
        throw Erro(QStringLiteral("Relatorio.ini: [PDF_Complemento] GerarPDF deve ser S ou N"));
    d.geraComplemento = complemento == QLatin1String("S");
    if (d.geraComplemento)
        d.caminhoComplemento =
            caminhoPdf(exige(ini, "PDF_Complemento", "Caminho"), "PDF_Complemento/Caminho");

    if (!QFileInfo::exists(servicosTmp))
        throw Erro(QStringLiteral("arquivo não encontrado: %1").arg(servicosTmp));
    db::Table servicos;
    servicos.setFreeTablePath(servicosTmp);
    servicos.open();
    if (!servicos.isEmpty())
        d.servicos = servicos.fieldByName(QStringLiteral("Servico")).asString();
    servicos.close();
    db::Connection::closeFreeTable(servicosTmp);
    compoeTextos(d);
    return d;
}
