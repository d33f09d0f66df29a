@echo off
echo SFF を作成中 ...
"/opt/my tools/sprmaker.exe" < "50%%_SFF.txt" > CreateLog.txt
cls
echo SFF 作成処理終了.
echo 処理経過のログは、 CreateLog.txt を参照して下さい.
