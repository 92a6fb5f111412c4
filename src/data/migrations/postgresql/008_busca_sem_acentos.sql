-- Accent-insensitive client search, as 008_busca_sem_acentos.sql of the
-- single-file engine: NomeBusca and FantasiaBusca hold the name and the trade
-- name with the accents of Latin-1 letters taken off (À..ÿ to their plain
-- letter, one character for one, case kept), the same table as
-- data/Acentos.cpp. They are written by a trigger only; a value the
-- application writes there is replaced.

ALTER TABLE CadClientes ADD COLUMN NomeBusca varchar(54) COLLATE "C";
ALTER TABLE CadClientes ADD COLUMN FantasiaBusca varchar(40) COLLATE "C";

CREATE FUNCTION ravelo_sem_acentos(texto text) RETURNS text
    LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
    RETURN translate(texto,
        'ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöùúûüýÿ',
        'AAAAAACEEEEIIIINOOOOOUUUUYaaaaaaceeeeiiiinooooouuuuyy');

CREATE FUNCTION ravelo_busca_cliente() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    NEW.NomeBusca := ravelo_sem_acentos(NEW.Nome);
    NEW.FantasiaBusca := ravelo_sem_acentos(NEW.Fantasia);
    RETURN NEW;
END;
$$;
CREATE TRIGGER CadClientes_Busca BEFORE INSERT OR UPDATE ON CadClientes
    FOR EACH ROW EXECUTE FUNCTION ravelo_busca_cliente();

-- Existing rows, through the trigger. The row version is kept: the folded
-- copies are no change a workstation could have missed.
ALTER TABLE CadClientes DISABLE TRIGGER CadClientes_Versao;
UPDATE CadClientes SET NomeBusca = NULL;
ALTER TABLE CadClientes ENABLE TRIGGER CadClientes_Versao;

CREATE INDEX CadClientes_NomeBusca ON CadClientes (lower(NomeBusca) text_pattern_ops);
CREATE INDEX CadClientesFantasiaBusca ON CadClientes USING gin (FantasiaBusca gin_trgm_ops);
