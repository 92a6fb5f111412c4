#pragma once

#include <QDate>
#include <QString>
#include <QVector>

// What the report generator is given: the report description "Relatorio.ini"
// and the services text of "Servicos.tmp", read and checked.

struct ItemOrcamento {
    int numero = 0;
    QString descricao;
    double quantidade = 0;
    double valor = 0;
};

struct ListaItens {
    QString titulo;          // heading in the complement document
    QString rotuloDescricao; // column title
    bool temQuantidade = false;
    QVector<ItemOrcamento> itens;
};

struct ContatoCliente {
    QString ddd;
    QString fone;
    QString email;
};

struct DescricaoOrcamento {
    int numero = 0;
    QString nomeRelatorio; // "ORÇAMENTO"
    QString nome;
    bool temEndereco = false;
    QString endereco, numeroEndereco, complemento, bairro, cep, cidade, uf;
    QVector<ContatoCliente> contatos;
    QString caminhoPdf;
    bool geraComplemento = false;
    QString caminhoComplemento;
    QVector<ListaItens> listas; // executed services, materials used, client's, extras
    double total = 0;
    QString servicos; // the services description, several lines
    QDate data;       // the quote's date, invalid when unknown
};

// Reads both files. Throws Erro with a one-line reason on a missing file, a
// malformed description (missing key, number that does not convert, item count
// that does not match) or a PDF path outside the data root's PDF folder.
DescricaoOrcamento leDescricao(const QString& relatorioIni, const QString& servicosTmp);

// A number written with either decimal separator and no thousands separator.
double leNumero(const QString& texto, const QString& onde);
