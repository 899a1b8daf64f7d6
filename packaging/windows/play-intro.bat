@echo off
rem Plays the intro on your own files in the folder "data" next to this
rem file, or else on the demo data. More options: intro.exe --help
setlocal
set "here=%~dp0"
set "data=%here%demo-data"
if exist "%here%data\" set "data=%here%data"
"%here%intro.exe" --data="%data%" %* QZ
exit /b %errorlevel%
