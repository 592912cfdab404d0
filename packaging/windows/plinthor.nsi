# SPDX-License-Identifier: MIT
# The Windows installer: plinthor for the current user, without administrator rights, with a
# Start-menu entry, "New template here" on a folder and on a folder's background in Explorer, and
# an entry in Apps that removes all of it again. Built by scripts/package-windows:
#   makensis -DVERSION=1.1.0 -DFILES=DIR -DICON=veridane.ico -DOUTFILE=setup.exe plinthor.nsi
# FILES holds what the installer carries, as in the zip: plinthor.exe, strandel.dll, strandel.exe,
# README.txt and LICENSE.txt.
#
# The installer is the same bytes from the same inputs: NSIS stores no file times here
# (SetDateSave off), no build path (File keeps the name alone) and no build time.

!ifndef VERSION | FILES | ICON | OUTFILE
  !error "define VERSION, FILES, ICON and OUTFILE"
!endif

Unicode true
SetDateSave off
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT plinthor
!define PUBLISHER "The strandel and plinthor authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\plinthor"
# The Explorer commands: the key's name is the verb, its default value the menu's text. "Directory"
# is a folder itself (right-click on it); "Directory\Background" is the empty part of an open
# folder's window. Both run plinthor.exe directly, a GUI program, so no console window shows.
!define FOLDER_VERB "Software\Classes\Directory\shell\plinthor"
!define BACKGROUND_VERB "Software\Classes\Directory\Background\shell\plinthor"
!define VERB_TEXT "New template here"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
# Per user, where Windows puts programs installed for one user; a later install of any version
# goes where the last one went.
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "strandel template generator"
VIAddVersionKey /LANG=1033 "FileDescription" "plinthor template wizard setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "This installs plinthor ${VERSION}, the template wizard, for you alone: no administrator rights are needed.$\r$\n$\r$\nIt adds plinthor to the Start menu, and $\"${VERB_TEXT}$\" to Explorer's menu on a folder and in an open folder's empty space. Uninstall it again under Settings, Apps."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${FILES}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "plinthor is installed"
!define MUI_FINISHPAGE_TEXT "To write a template into a folder, right-click the folder in Explorer, or the empty space in the open folder, and choose $\"${VERB_TEXT}$\" (on Windows 11 under $\"Show more options$\"). The folder needs the skeleton as skels\template.skl.$\r$\n$\r$\nFrom the Start menu, plinthor first asks for the folder."
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_RUN "$INSTDIR\plinthor.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "--choose-folder"
!define MUI_FINISHPAGE_RUN_TEXT "Start plinthor now"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "plinthor" Main
  # An earlier install, of any version and in any folder, is removed first by its own
  # uninstaller, run in place and waited for: one copy and one entry in Apps remain, and no file
  # that this version no longer ships.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    DetailPrint "Removing the earlier install in $0"
    ExecWait '"$0\uninstall.exe" /S _?=$0'
    Delete "$0\uninstall.exe"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${FILES}/plinthor.exe"
  File "${FILES}/strandel.dll"
  File "${FILES}/strandel.exe"
  File "${FILES}/README.txt"
  File "${FILES}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  # The Start menu has no folder to hand over: plinthor asks for one first.
  SetOutPath "$DOCUMENTS"
  CreateShortCut "$SMPROGRAMS\plinthor.lnk" "$INSTDIR\plinthor.exe" "--choose-folder" \
      "$INSTDIR\plinthor.exe" 0 SW_SHOWNORMAL "" "Template Wizard: writes a new template's files into a folder you choose"
  SetOutPath "$INSTDIR"

  # %1 is the folder right-clicked, %V the folder whose background was; plinthor works on the
  # folder it is given.
  WriteRegStr HKCU "${FOLDER_VERB}" "" "${VERB_TEXT}"
  WriteRegStr HKCU "${FOLDER_VERB}" "Icon" "$INSTDIR\plinthor.exe,0"
  WriteRegStr HKCU "${FOLDER_VERB}\command" "" '"$INSTDIR\plinthor.exe" "%1"'
  WriteRegStr HKCU "${BACKGROUND_VERB}" "" "${VERB_TEXT}"
  WriteRegStr HKCU "${BACKGROUND_VERB}" "Icon" "$INSTDIR\plinthor.exe,0"
  WriteRegStr HKCU "${BACKGROUND_VERB}\command" "" '"$INSTDIR\plinthor.exe" "%V"'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "plinthor template wizard"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\plinthor.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1

  # Explorer reads the new commands at once.
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\plinthor.exe"
  Delete "$INSTDIR\strandel.dll"
  Delete "$INSTDIR\strandel.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  # The per-user programs folder, when the install made it and nothing else is in it.
  RMDir "$LOCALAPPDATA\Programs"
  Delete "$SMPROGRAMS\plinthor.lnk"

  DeleteRegKey HKCU "${FOLDER_VERB}"
  DeleteRegKey HKCU "${BACKGROUND_VERB}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  # The keys above them, where the install made them and nothing else uses them.
  DeleteRegKey /ifempty HKCU "Software\Classes\Directory\Background\shell"
  DeleteRegKey /ifempty HKCU "Software\Classes\Directory\Background"
  DeleteRegKey /ifempty HKCU "Software\Classes\Directory\shell"
  DeleteRegKey /ifempty HKCU "Software\Classes\Directory"
  DeleteRegKey /ifempty HKCU "Software\Classes"
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"

  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
