-- Accent-insensitive client search: NomeBusca and FantasiaBusca hold the name
-- and the trade name with the accents of Latin-1 letters taken off (À..ÿ to
-- their plain letter, one character for one, case kept). Folding one
-- character into one keeps LIKE's meaning: '_' still stands for one
-- character, and a row whose text matches a pattern has a folded text that
-- matches the folded pattern, so searching the folded columns can only add
-- rows to the plain search. The application folds what is typed with the
-- same table (data/Acentos.cpp); tests/platform/tst_busca_like checks the two
-- against each other.
--
-- The columns are written by triggers only: the fold lives in one place, the
-- update trigger, and an insert passes through it. The replacements come in
-- three nested groups because the engine's parser refuses about thirty
-- nested calls; each group runs only on a text holding a character of its
-- range, which makes bringing a large table forward a good deal faster.

ALTER TABLE CadClientes ADD COLUMN NomeBusca VARCHAR(54) COLLATE NOCASE;
ALTER TABLE CadClientes ADD COLUMN FantasiaBusca VARCHAR(40) COLLATE NOCASE;

CREATE TRIGGER CadClientesBusca_au AFTER UPDATE OF Nome, Fantasia ON CadClientes
BEGIN
    UPDATE CadClientes SET
    NomeBusca = (SELECT CASE WHEN d GLOB '*[ë-ÿ]*' THEN replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(d
            , 'ë', 'e'), 'ì', 'i'), 'í', 'i'), 'î', 'i'), 'ï', 'i'), 'ñ', 'n')
            , 'ò', 'o'), 'ó', 'o'), 'ô', 'o'), 'õ', 'o'), 'ö', 'o'), 'ù', 'u')
            , 'ú', 'u'), 'û', 'u'), 'ü', 'u'), 'ý', 'y'), 'ÿ', 'y') ELSE d END
        FROM (SELECT CASE WHEN c GLOB '*[Ô-ê]*' THEN replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(c
            , 'Ô', 'O'), 'Õ', 'O'), 'Ö', 'O'), 'Ù', 'U'), 'Ú', 'U'), 'Û', 'U')
            , 'Ü', 'U'), 'Ý', 'Y'), 'à', 'a'), 'á', 'a'), 'â', 'a'), 'ã', 'a')
            , 'ä', 'a'), 'å', 'a'), 'ç', 'c'), 'è', 'e'), 'é', 'e'), 'ê', 'e') ELSE c END AS d
        FROM (SELECT CASE WHEN NEW.Nome GLOB '*[À-Ó]*' THEN replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(NEW.Nome
            , 'À', 'A'), 'Á', 'A'), 'Â', 'A'), 'Ã', 'A'), 'Ä', 'A'), 'Å', 'A')
            , 'Ç', 'C'), 'È', 'E'), 'É', 'E'), 'Ê', 'E'), 'Ë', 'E'), 'Ì', 'I')
            , 'Í', 'I'), 'Î', 'I'), 'Ï', 'I'), 'Ñ', 'N'), 'Ò', 'O'), 'Ó', 'O') ELSE NEW.Nome END AS c))),
    FantasiaBusca = (SELECT CASE WHEN d GLOB '*[ë-ÿ]*' THEN replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(d
            , 'ë', 'e'), 'ì', 'i'), 'í', 'i'), 'î', 'i'), 'ï', 'i'), 'ñ', 'n')
            , 'ò', 'o'), 'ó', 'o'), 'ô', 'o'), 'õ', 'o'), 'ö', 'o'), 'ù', 'u')
            , 'ú', 'u'), 'û', 'u'), 'ü', 'u'), 'ý', 'y'), 'ÿ', 'y') ELSE d END
        FROM (SELECT CASE WHEN c GLOB '*[Ô-ê]*' THEN replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(c
            , 'Ô', 'O'), 'Õ', 'O'), 'Ö', 'O'), 'Ù', 'U'), 'Ú', 'U'), 'Û', 'U')
            , 'Ü', 'U'), 'Ý', 'Y'), 'à', 'a'), 'á', 'a'), 'â', 'a'), 'ã', 'a')
            , 'ä', 'a'), 'å', 'a'), 'ç', 'c'), 'è', 'e'), 'é', 'e'), 'ê', 'e') ELSE c END AS d
        FROM (SELECT CASE WHEN NEW.Fantasia GLOB '*[À-Ó]*' THEN replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(replace(NEW.Fantasia
            , 'À', 'A'), 'Á', 'A'), 'Â', 'A'), 'Ã', 'A'), 'Ä', 'A'), 'Å', 'A')
            , 'Ç', 'C'), 'È', 'E'), 'É', 'E'), 'Ê', 'E'), 'Ë', 'E'), 'Ì', 'I')
            , 'Í', 'I'), 'Î', 'I'), 'Ï', 'I'), 'Ñ', 'N'), 'Ò', 'O'), 'Ó', 'O') ELSE NEW.Fantasia END AS c)))
    WHERE IdRegistro = NEW.IdRegistro;
END;

-- Existing rows, through the trigger.
UPDATE CadClientes SET Nome = Nome;

CREATE INDEX CadClientes_NomeBusca ON CadClientes (NomeBusca COLLATE NOCASE);

-- Trigram index and trigram counts of the folded trade name, as for Fantasia
-- (001, 007).
CREATE VIRTUAL TABLE CadClientesFantasiaBusca USING fts5(
    FantasiaBusca, content='CadClientes', content_rowid='IdRegistro', tokenize='trigram');
INSERT INTO CadClientesFantasiaBusca (CadClientesFantasiaBusca) VALUES ('rebuild');
-- A new row enters the text index as stored (no folded text yet), then goes
-- through the fold, whose update replaces that entry: the index holds one
-- entry per row at every step, as an external-content index must.
CREATE TRIGGER CadClientesBusca_ai AFTER INSERT ON CadClientes
BEGIN
    INSERT INTO CadClientesFantasiaBusca (rowid, FantasiaBusca)
        VALUES (NEW.IdRegistro, NEW.FantasiaBusca);
    UPDATE CadClientes SET Nome = NEW.Nome WHERE IdRegistro = NEW.IdRegistro;
END;
CREATE TRIGGER CadClientesFantasiaBusca_ad AFTER DELETE ON CadClientes BEGIN
    INSERT INTO CadClientesFantasiaBusca (CadClientesFantasiaBusca, rowid, FantasiaBusca)
        VALUES ('delete', OLD.IdRegistro, OLD.FantasiaBusca);
END;
CREATE TRIGGER CadClientesFantasiaBusca_au AFTER UPDATE OF FantasiaBusca ON CadClientes BEGIN
    INSERT INTO CadClientesFantasiaBusca (CadClientesFantasiaBusca, rowid, FantasiaBusca)
        VALUES ('delete', OLD.IdRegistro, OLD.FantasiaBusca);
    INSERT INTO CadClientesFantasiaBusca (rowid, FantasiaBusca)
        VALUES (NEW.IdRegistro, NEW.FantasiaBusca);
END;

CREATE TABLE CadClientesFantasiaBuscaTrigramas (
    Trigrama TEXT NOT NULL PRIMARY KEY,
    N INTEGER NOT NULL
) WITHOUT ROWID;

-- The counts of trigrams of plain characters come from the text index just
-- built (rows holding each term); those with other characters, whose case the
-- index folds differently from lower(), are counted from the few rows that
-- hold such characters. Counting every row the slow way would take ten times
-- as long on a large table.
CREATE VIRTUAL TABLE temp.CadClientesFantasiaBuscaTermos
    USING fts5vocab(main, 'CadClientesFantasiaBusca', 'row');
INSERT INTO CadClientesFantasiaBuscaTrigramas (Trigrama, N)
SELECT term, doc FROM temp.CadClientesFantasiaBuscaTermos WHERE term NOT GLOB '*[^ -~]*';
DROP TABLE temp.CadClientesFantasiaBuscaTermos;
INSERT INTO CadClientesFantasiaBuscaTrigramas (Trigrama, N)
SELECT t, COUNT(*) FROM (
    SELECT DISTINCT C.IdRegistro, lower(substr(C.FantasiaBusca, Numeros.n, 3)) AS t
    FROM CadClientes AS C JOIN Numeros ON Numeros.n <= length(C.FantasiaBusca) - 2
    WHERE C.FantasiaBusca GLOB '*[^ -~]*')
WHERE t GLOB '*[^ -~]*'
GROUP BY t;

CREATE TRIGGER CadClientesFantasiaBuscaTrigramas_ad AFTER DELETE ON CadClientes
WHEN length(OLD.FantasiaBusca) >= 3
BEGIN
    UPDATE CadClientesFantasiaBuscaTrigramas SET N = N - 1
        WHERE Trigrama IN (SELECT lower(substr(OLD.FantasiaBusca, n, 3)) FROM Numeros
                           WHERE n <= length(OLD.FantasiaBusca) - 2);
END;

CREATE TRIGGER CadClientesFantasiaBuscaTrigramas_au AFTER UPDATE OF FantasiaBusca ON CadClientes
WHEN OLD.FantasiaBusca IS NOT NEW.FantasiaBusca
BEGIN
    UPDATE CadClientesFantasiaBuscaTrigramas SET N = N - 1
        WHERE Trigrama IN (SELECT lower(substr(OLD.FantasiaBusca, n, 3)) FROM Numeros
                           WHERE n <= length(OLD.FantasiaBusca) - 2);
    INSERT INTO CadClientesFantasiaBuscaTrigramas (Trigrama, N)
        SELECT DISTINCT lower(substr(NEW.FantasiaBusca, n, 3)), 1 FROM Numeros
        WHERE n <= length(NEW.FantasiaBusca) - 2
        ON CONFLICT (Trigrama) DO UPDATE SET N = N + 1;
END;
