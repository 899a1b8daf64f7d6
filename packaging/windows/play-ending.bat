@echo off
rem Plays the ending on your own files in the folder "data" next to this
rem file, or else on the demo data. A folder dropped on this file (or named
rem first) is taken as the data folder, and so is --data=FOLDER; the rest
rem are options for ending.exe (more of them: ending.exe --help).
setlocal
set "here=%~dp0"
set "data=%here%demo-data"
if exist "%here%data\" set "data=%here%data"

rem Started from Explorer (cmd /c), an error would close the console
rem before it could be read: then it waits for a key. From an open prompt
rem it does not. The quotes go first, so no character of a path can end
rem the comparison.
set "pause_on_error=0"
if not defined cmdcmdline goto decided
set "line=%cmdcmdline:"=%"
if /i not "%line:/c =%"=="%line%" set "pause_on_error=1"
:decided

if "%~1"=="" goto options
if not exist "%~1\" goto options
set "data=%~f1"
shift
rem Each argument as it came (cmd splits --name=value into two, which
rem ending.exe reads as one); a --data among them wins over the folder.
:options
set "args="
:next
if "%~1"=="" goto start
set "word=%~1"
if /i "%word:~0,6%"=="--data" set "data="
set args=%args% %1
shift
goto next
:start
set "data_option="
if defined data set data_option= --data="%data%"
"%here%ending.exe"%data_option%%args% QZ
set "status=%errorlevel%"
if not "%status%"=="0" if "%pause_on_error%"=="1" pause
exit /b %status%
