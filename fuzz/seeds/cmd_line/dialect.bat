@echo off
echo 100%% done
rem a | b & c

ECHO on
echo
cls
"tool" > "out log.txt" < in.txt
pause
