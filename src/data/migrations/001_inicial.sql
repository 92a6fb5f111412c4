-- Permanent tables. IdRegistro is the hidden identity key of every table; the
-- autoincrement numbers (CodCliente, NumeroOrc) follow it and are never reused.

CREATE TABLE CadClientes (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    CodCliente INTEGER,
    Nome VARCHAR(54) COLLATE NOCASE,
    Fantasia VARCHAR(40) COLLATE NOCASE,
    CPF VARCHAR(14),
    CNPJ VARCHAR(18),
    Tipo VARCHAR(1),
    Cidade VARCHAR(40),
    Endereco VARCHAR(60),
    Bairro VARCHAR(40),
    Estado VARCHAR(2),
    Cep VARCHAR(9)
);
CREATE UNIQUE INDEX CadClientes_CodCliente ON CadClientes (CodCliente);
CREATE INDEX CadClientes_Nome ON CadClientes (Nome COLLATE NOCASE);
CREATE INDEX CadClientes_CPF ON CadClientes (CPF);
CREATE INDEX CadClientes_CNPJ ON CadClientes (CNPJ);
CREATE INDEX CadClientes_Tipo ON CadClientes (Tipo);
CREATE TRIGGER CadClientes_Codigo AFTER INSERT ON CadClientes WHEN NEW.CodCliente IS NULL
BEGIN
    UPDATE CadClientes SET CodCliente = NEW.IdRegistro WHERE IdRegistro = NEW.IdRegistro;
END;

-- Trigram index for the trade-name "contains" search.
CREATE VIRTUAL TABLE CadClientesFantasia USING fts5(
    Fantasia, content='CadClientes', content_rowid='IdRegistro', tokenize='trigram');
CREATE TRIGGER CadClientesFantasia_ai AFTER INSERT ON CadClientes BEGIN
    INSERT INTO CadClientesFantasia (rowid, Fantasia) VALUES (NEW.IdRegistro, NEW.Fantasia);
END;
CREATE TRIGGER CadClientesFantasia_ad AFTER DELETE ON CadClientes BEGIN
    INSERT INTO CadClientesFantasia (CadClientesFantasia, rowid, Fantasia)
        VALUES ('delete', OLD.IdRegistro, OLD.Fantasia);
END;
CREATE TRIGGER CadClientesFantasia_au AFTER UPDATE OF Fantasia ON CadClientes BEGIN
    INSERT INTO CadClientesFantasia (CadClientesFantasia, rowid, Fantasia)
        VALUES ('delete', OLD.IdRegistro, OLD.Fantasia);
    INSERT INTO CadClientesFantasia (rowid, Fantasia) VALUES (NEW.IdRegistro, NEW.Fantasia);
END;

CREATE TABLE CadClientesEnd (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    CodCliente INTEGER,
    UF VARCHAR(2),
    Cep VARCHAR(8),
    Endereco VARCHAR(50),
    Numero VARCHAR(24),
    Complemento VARCHAR(20),
    Bairro VARCHAR(24),
    Cidade VARCHAR(24),
    Tipo VARCHAR(4)
);
CREATE INDEX CadClientesEnd_CodCliente ON CadClientesEnd (CodCliente);

CREATE TABLE CadClientesFone (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    CodCliente INTEGER,
    Contato VARCHAR(40),
    Setor VARCHAR(30),
    DDD VARCHAR(4),
    Fone VARCHAR(20),
    Ramal VARCHAR(10),
    Tipo VARCHAR(4),
    Email VARCHAR(80)
);
CREATE INDEX CadClientesFone_CodCliente ON CadClientesFone (CodCliente);

CREATE TABLE CadClientesDet (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    CodCliente INTEGER,
    Observacao VARCHAR(54),
    Indicacao VARCHAR(40)
);
CREATE INDEX CadClientesDet_CodCliente ON CadClientesDet (CodCliente);

CREATE TABLE Orcamento (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    NumeroOrc INTEGER,
    CodCliente INTEGER,
    Nome VARCHAR(54),
    DataOrc DATE,
    TotalGeral REAL
);
CREATE UNIQUE INDEX Orcamento_NumeroOrc ON Orcamento (NumeroOrc);
CREATE INDEX Orcamento_CodCliente ON Orcamento (CodCliente);
CREATE TRIGGER Orcamento_Numero AFTER INSERT ON Orcamento WHEN NEW.NumeroOrc IS NULL
BEGIN
    UPDATE Orcamento SET NumeroOrc = NEW.IdRegistro WHERE IdRegistro = NEW.IdRegistro;
END;

CREATE TABLE OrcamentoServicos (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    NumeroOrc INTEGER,
    CodCliente INTEGER,
    Servico TEXT
);
CREATE INDEX OrcamentoServicos_NumeroOrc ON OrcamentoServicos (NumeroOrc);
CREATE INDEX OrcamentoServicos_CodCliente ON OrcamentoServicos (CodCliente);

CREATE TABLE OrcamentoServicoExec (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    NumeroOrc INTEGER,
    NumeroLanc INTEGER,
    CodCliente INTEGER,
    ServicoExec VARCHAR(120),
    Valor REAL
);
CREATE INDEX OrcamentoServicoExec_Lanc ON OrcamentoServicoExec (NumeroOrc, NumeroLanc);
CREATE INDEX OrcamentoServicoExec_CodCliente ON OrcamentoServicoExec (CodCliente);

CREATE TABLE OrcamentoMatUtilizado (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    NumeroOrc INTEGER,
    NumeroLanc INTEGER,
    CodCliente INTEGER,
    MaterialUtil VARCHAR(120),
    Quantidade REAL,
    Valor REAL
);
CREATE INDEX OrcamentoMatUtilizado_Lanc ON OrcamentoMatUtilizado (NumeroOrc, NumeroLanc);
CREATE INDEX OrcamentoMatUtilizado_CodCliente ON OrcamentoMatUtilizado (CodCliente);

CREATE TABLE OrcamentoMatContaCli (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    NumeroOrc INTEGER,
    NumeroLanc INTEGER,
    CodCliente INTEGER,
    MaterialContaCli VARCHAR(120),
    Quantidade REAL,
    Valor REAL
);
CREATE INDEX OrcamentoMatContaCli_Lanc ON OrcamentoMatContaCli (NumeroOrc, NumeroLanc);
CREATE INDEX OrcamentoMatContaCli_CodCliente ON OrcamentoMatContaCli (CodCliente);

CREATE TABLE OrcamentoServicoExtra (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    NumeroOrc INTEGER,
    NumeroLanc INTEGER,
    CodCliente INTEGER,
    ServicoExtra VARCHAR(120),
    Valor REAL
);
CREATE INDEX OrcamentoServicoExtra_Lanc ON OrcamentoServicoExtra (NumeroOrc, NumeroLanc);
CREATE INDEX OrcamentoServicoExtra_CodCliente ON OrcamentoServicoExtra (CodCliente);

CREATE TABLE CadEmail (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    Usuario VARCHAR(80),
    Senha VARCHAR(512),
    Email VARCHAR(80),
    SMTP VARCHAR(80),
    PortaSMTP VARCHAR(6),
    POP3 VARCHAR(80),
    PortaPOP VARCHAR(6),
    Autenticacao VARCHAR(10)
);
CREATE INDEX CadEmail_Email ON CadEmail (Email);

CREATE TABLE CadEmailDig (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    Email VARCHAR(80)
);
CREATE INDEX CadEmailDig_Email ON CadEmailDig (Email);

CREATE TABLE ConfigBackup (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    SalvarHost VARCHAR(10),
    UsuarioHost VARCHAR(80),
    SenhaHost VARCHAR(512),
    Host VARCHAR(120),
    DiretorioHost VARCHAR(255),
    MaquinaRespBackup VARCHAR(80),
    FrequenciaBackup VARCHAR(10),
    HoraBackup TIME,
    DataBackup DATE
);

CREATE TABLE DadosEmitente (
    IdRegistro INTEGER PRIMARY KEY AUTOINCREMENT,
    Nome VARCHAR(60),
    Endereco VARCHAR(60),
    Bairro VARCHAR(40),
    Cidade VARCHAR(40),
    Estado VARCHAR(2),
    Cep VARCHAR(9)
);
