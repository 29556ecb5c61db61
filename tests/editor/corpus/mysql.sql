--@ text
CREATE DEFINER=`root`@`localhost` PROCEDURE `清掃, 日次`(IN days INT)
BEGIN
  DECLARE n INT DEFAULT 0;
  IF days > 0 THEN
    DELETE FROM audit WHERE created < NOW() - INTERVAL days DAY AND note <> 'it\'s, kept';

  ELSE
    SET n = 1;
  END IF;
  WHILE n < 3 DO
    SET n = n + 1;
  END WHILE;
  CASE n WHEN 3 THEN SELECT "three, \"quoted\"" ; ELSE SELECT 'other'; END CASE;
END;
--@ text
CREATE TRIGGER trg BEFORE INSERT ON t FOR EACH ROW
BEGIN
  SET NEW.note = CONCAT(NEW.note, ', checked'); # a comment, with 'quote
  SET NEW.x = CASE WHEN NEW.x IS NULL THEN 0 ELSE NEW.x END; -- trailing, comment
END;
--@ text
SELECT `a, b`, "c, d", 'e\\', `f``g` FROM `t, u` WHERE x = 1 OR y = 'z\'s, w' ORDER BY `a, b`;
--@ text
SELECT 1--1, 2 FROM t /* a, b */ WHERE a = 1 AND b = 2;
