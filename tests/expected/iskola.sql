SET NAMES utf8mb4;
SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',ANSI_QUOTES,', ','), ',NO_BACKSLASH_ESCAPES,', ','), ',ANSI,', ','), ',DB2,', ','), ',MAXDB,', ','), ',MSSQL,', ','), ',ORACLE,', ','), ',POSTGRESQL,', ','), 'NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES'));
CREATE DATABASE `iskola`;
USE `iskola`;
CREATE TABLE `jegy` (
`sorszam` INT(2),
`tanuloaz` INT(2),
`targy` VARCHAR(12) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,
`jegy` INT(1),
`datum` DATE,
`atlag` DECIMAL(2,1),
`megjegyzes` VARCHAR(17) COLLATE utf8mb4_hungarian_ci DEFAULT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
INSERT INTO `jegy` (`sorszam`,`tanuloaz`,`targy`,`jegy`,`datum`,`atlag`,`megjegyzes`) VALUES
(1,1,"történelem",2,"2024-05-04",2.2,NULL),
(2,1,"magyar nyelv",2,"2024-05-07",4.9,NULL),
(3,1,"fizika",2,"2024-04-03",3.3,NULL),
(4,2,"matematika",2,"2024-02-21",5.0,NULL),
(5,2,"fizika",2,"2024-05-13",3.8,NULL),
(6,2,"informatika",3,"2024-05-28",2.1,NULL),
(7,3,"történelem",2,"2024-03-18",3.8,"házi feladat"),
(8,3,"fizika",3,"2024-05-19",2.3,NULL),
(9,3,"matematika",3,"2024-01-18",3.1,NULL),
(10,4,"matematika",3,"2024-05-14",3.5,"házi feladat"),
(11,4,"informatika",4,"2024-05-15",3.4,NULL),
(12,4,"történelem",4,"2024-02-23",2.7,"házi feladat"),
(13,5,"magyar nyelv",4,"2024-04-11",3.6,NULL),
(14,5,"matematika",5,"2024-05-03",2.9,NULL),
(15,5,"történelem",5,"2024-03-05",2.5,"„Kiváló” dolgozat"),
(16,6,"fizika",2,"2024-05-19",4.4,"házi feladat"),
(17,6,"matematika",4,"2024-03-20",3.0,"„Kiváló” dolgozat"),
(18,6,"történelem",5,"2024-01-09",2.2,"„Kiváló” dolgozat"),
(19,7,"matematika",4,"2024-05-22",4.0,"házi feladat"),
(20,7,"informatika",5,"2024-04-22",2.9,NULL),
(21,7,"történelem",2,"2024-04-12",5.0,NULL),
(22,8,"informatika",2,"2024-03-05",2.6,NULL),
(23,8,"matematika",3,"2024-04-28",3.2,"„Kiváló” dolgozat"),
(24,8,"magyar nyelv",2,"2024-04-13",2.5,"pótlás – szóbeli"),
(25,9,"történelem",4,"2024-04-12",4.2,NULL),
(26,9,"magyar nyelv",5,"2024-02-05",5.0,NULL),
(27,9,"fizika",3,"2024-02-22",2.4,NULL),
(28,10,"matematika",3,"2024-03-01",2.8,NULL),
(29,10,"fizika",5,"2024-03-20",3.7,"pótlás – szóbeli"),
(30,10,"történelem",4,"2024-02-23",5.0,"házi feladat"),
(31,11,"informatika",5,"2024-04-13",3.2,NULL),
(32,11,"matematika",5,"2024-04-02",4.0,NULL),
(33,11,"magyar nyelv",2,"2024-04-06",2.6,NULL),
(34,12,"történelem",2,"2024-02-18",3.8,NULL),
(35,12,"matematika",4,"2024-01-03",3.9,"házi feladat"),
(36,12,"fizika",3,"2024-04-05",3.9,NULL);
ALTER TABLE `jegy`
ADD PRIMARY KEY (`sorszam`);
ALTER TABLE `jegy`
MODIFY `sorszam` INT(2) NOT NULL AUTO_INCREMENT;
CREATE TABLE `osztaly` (
`osztaly` VARCHAR(4) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,
`nev` VARCHAR(18) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,
`ofo` VARCHAR(11) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,
`terem` INT(3),
`indulas` DATE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
INSERT INTO `osztaly` (`osztaly`,`nev`,`ofo`,`terem`,`indulas`) VALUES
("9.A","Általános tantervű","Szőke Tünde",104,"2023-09-01"),
("9.B","Emelt matematika","Kovács Ödön",112,"2023-09-01"),
("10.A","Német nyelvi","Árvai Éva",205,"2022-09-01"),
("10.B","Informatika","Nagy Gergő",214,"2022-09-01");
ALTER TABLE `osztaly`
ADD PRIMARY KEY (`osztaly`);
CREATE TABLE `tanulo` (
`az` INT(2),
`nev` VARCHAR(15) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,
`osztaly` VARCHAR(4) COLLATE utf8mb4_hungarian_ci DEFAULT NULL,
`szuletett` DATE,
`kollegista` BOOLEAN
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_hungarian_ci;
INSERT INTO `tanulo` (`az`,`nev`,`osztaly`,`szuletett`,`kollegista`) VALUES
(1,"Bíró Ágnes","9.A","2008-03-15",-1),
(2,"Csizmadia Ödön","9.A","2008-07-02",0),
(3,"Erdős Lőrinc","9.A","2008-11-23",0),
(4,"Fekete Zsófia","9.B","2008-01-30",-1),
(5,"Gulyás Tímea","9.B","2008-05-09",0),
(6,"Horváth Dániel","9.B","2007-12-18",-1),
(7,"Illés Örs","10.A","2007-04-04",0),
(8,"Juhász Réka","10.A","2007-09-27",-1),
(9,"Kiss Bálint","10.A","2007-02-11",0),
(10,"Lakatos Szilárd","10.B","2007-06-06",0),
(11,"Molnár Kinga","10.B","2007-10-10",-1),
(12,"Németh Ősz Anna","10.B","2006-12-31",0);
ALTER TABLE `tanulo`
ADD PRIMARY KEY (`az`);
ALTER TABLE `tanulo`
MODIFY `az` INT(2) NOT NULL AUTO_INCREMENT;
ALTER TABLE `tanulo`
ADD CONSTRAINT `osztaly` FOREIGN KEY (`osztaly`) REFERENCES `osztaly` (`osztaly`);
ALTER TABLE `tanulo`
ADD KEY `osztaly` (`osztaly`);
ALTER TABLE `jegy`
ADD CONSTRAINT `tanuloaz` FOREIGN KEY (`tanuloaz`) REFERENCES `tanulo` (`az`);
ALTER TABLE `jegy`
ADD KEY `tanuloaz` (`tanuloaz`);
COMMIT;
