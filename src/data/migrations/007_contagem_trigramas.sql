-- How many clients' trade names hold each trigram (three characters, ASCII
-- letters folded to lower case the way LIKE folds them). The trade-name search
-- asks the trigram index for the pattern's rarest trigrams only; the counts
-- are kept by triggers, so reading them costs one small indexed lookup.

-- Positions 1..255: a trade name is at most 40 characters; trigrams past the
-- 255th character are not counted (the search stays exact, only its choice of
-- trigrams is less sharp).
CREATE TABLE Numeros (n INTEGER PRIMARY KEY);
WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 255)
INSERT INTO Numeros (n) SELECT n FROM c;

CREATE TABLE CadClientesFantasiaTrigramas (
    Trigrama TEXT NOT NULL PRIMARY KEY,
    N INTEGER NOT NULL
) WITHOUT ROWID;

INSERT INTO CadClientesFantasiaTrigramas (Trigrama, N)
SELECT t, COUNT(*) FROM (
    SELECT DISTINCT C.IdRegistro, lower(substr(C.Fantasia, Numeros.n, 3)) AS t
    FROM CadClientes AS C JOIN Numeros ON Numeros.n <= length(C.Fantasia) - 2)
GROUP BY t;

CREATE TRIGGER CadClientesFantasiaTrigramas_ai AFTER INSERT ON CadClientes
WHEN length(NEW.Fantasia) >= 3
BEGIN
    INSERT INTO CadClientesFantasiaTrigramas (Trigrama, N)
        SELECT DISTINCT lower(substr(NEW.Fantasia, n, 3)), 1 FROM Numeros
        WHERE n <= length(NEW.Fantasia) - 2
        ON CONFLICT (Trigrama) DO UPDATE SET N = N + 1;
END;

CREATE TRIGGER CadClientesFantasiaTrigramas_ad AFTER DELETE ON CadClientes
WHEN length(OLD.Fantasia) >= 3
BEGIN
    UPDATE CadClientesFantasiaTrigramas SET N = N - 1
        WHERE Trigrama IN (SELECT lower(substr(OLD.Fantasia, n, 3)) FROM Numeros
                           WHERE n <= length(OLD.Fantasia) - 2);
END;

CREATE TRIGGER CadClientesFantasiaTrigramas_au AFTER UPDATE OF Fantasia ON CadClientes
WHEN OLD.Fantasia IS NOT NEW.Fantasia
BEGIN
    UPDATE CadClientesFantasiaTrigramas SET N = N - 1
        WHERE Trigrama IN (SELECT lower(substr(OLD.Fantasia, n, 3)) FROM Numeros
                           WHERE n <= length(OLD.Fantasia) - 2);
    INSERT INTO CadClientesFantasiaTrigramas (Trigrama, N)
        SELECT DISTINCT lower(substr(NEW.Fantasia, n, 3)), 1 FROM Numeros
        WHERE n <= length(NEW.Fantasia) - 2
        ON CONFLICT (Trigrama) DO UPDATE SET N = N + 1;
END;
