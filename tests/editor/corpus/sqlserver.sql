--@ text
CREATE PROCEDURE dbo.[清掃, 日次] @days int = 7 AS
BEGIN
  SET NOCOUNT ON;
  BEGIN TRANSACTION;

  DELETE FROM audit WHERE created < DATEADD(day, -@days, GETDATE()) AND note <> 'keep, it';
  IF @@ERROR <> 0
  BEGIN
    ROLLBACK TRANSACTION;
    RETURN 1;
  END
  UPDATE [log, table] SET msg = CASE WHEN @days > 1 THEN N'多い, 日' ELSE N'1日' END;
  COMMIT TRAN;
END;
--@ text
CREATE OR ALTER TRIGGER trg_audit ON [dbo].[社員] AFTER INSERT AS
BEGIN
  INSERT INTO audit (what) SELECT 'insert, ' + CAST(id AS nvarchar(10)) FROM inserted;
  /* outer /* nested; ' */ still; comment */
  BEGIN TRY
    EXEC dbo.notify @msg = 'a OR b';
  END TRY
  BEGIN CATCH
    PRINT ERROR_MESSAGE();
  END CATCH;
END;
--@ text
SELECT [a]]b, c], "d, e", 'it''s, x', #temp.id FROM #temp WHERE x = 1 OR y = 2 ORDER BY [a]]b, c];
--@ text
IF EXISTS (SELECT 1 FROM sys.objects WHERE name = N'x, y')
BEGIN
  DROP TABLE x;
  PRINT 'dropped; ok';
END;
--@ text
CREATE FUNCTION dbo.twice(@x int) RETURNS int AS
BEGIN
  DECLARE @y int;
  SET @y = @x * 2;
  RETURN @y;
END;
