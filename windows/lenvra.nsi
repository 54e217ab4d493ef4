; The Windows installer of Lenvra (64-bit): the five programs, Qt's and the
; compiler's DLLs, the examples, the README and the licence texts, Start-menu
; entries for all users and an uninstaller that removes exactly what was
; installed. scripts/windows-package.sh stages the files and writes the two
; lists included below (files.nsh, uninstall_files.nsh).
;
; makensis -DVERSION=7.3 -DSTAGE=folder -DOUTFILE=Lenvra-7.3-setup.exe lenvra.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Lenvra"
!define PUBLISHER "Orvanta"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lenvra"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Lenvra"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Orvanta"

!define MUI_ICON "${STAGE}\lenvra.ico"
!define MUI_UNICON "${STAGE}\lenvra.ico"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\licenses\README.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Lenvra needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Lenvra"
  SetOutPath "$INSTDIR"
  !include "files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\Lenvra"
  CreateShortcut "$SMPROGRAMS\Lenvra\Lenvra.lnk" "$INSTDIR\lenvra.exe" "" "$INSTDIR\lenvra.exe" 0
  CreateShortcut "$SMPROGRAMS\Lenvra\Lenvra Interlace.lnk" "$INSTDIR\lenvra-interlace-gui.exe" "" \
                 "$INSTDIR\lenvra-interlace-gui.exe" 0
  CreateShortcut "$SMPROGRAMS\Lenvra\Examples.lnk" "$INSTDIR\examples"
  CreateShortcut "$SMPROGRAMS\Lenvra\Uninstall Lenvra.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lenvra.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: files a user saved beside the examples
; stay, and so do their folders.
Section "Uninstall"
  !include "uninstall_files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lenvra\Lenvra.lnk"
  Delete "$SMPROGRAMS\Lenvra\Lenvra Interlace.lnk"
  Delete "$SMPROGRAMS\Lenvra\Examples.lnk"
  Delete "$SMPROGRAMS\Lenvra\Uninstall Lenvra.lnk"
  RMDir "$SMPROGRAMS\Lenvra"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
