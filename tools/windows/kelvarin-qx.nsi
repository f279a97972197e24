; SPDX-License-Identifier: MIT
; The installer: both programs with their DLLs, plugin and faces under
; Program Files, Start-menu entries, and an uninstaller that "Apps & features"
; lists. /S installs and uninstalls silently. The players' own settings, in
; HKEY_CURRENT_USER\Software\Kelvarin_QX1, stay when the game is removed.
; makensis is given VERSION, DEPLOY (the folder), ICON, FILES and DELETES
; (the generated lists of that folder), SIZE (in KiB) and OUTFILE.
; A 64-bit installer for the 64-bit game (Windows 10 and later, x64).
Target amd64-unicode
SetCompressor /SOLID lzma
SetDateSave off
ManifestSupportedOS all
ManifestDPIAware true
RequestExecutionLevel admin

!define PRODUCT "Kelvarin QX"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KelvarinQX"
!define MENU "$SMPROGRAMS\Kelvarin QX"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Kelvarin QX"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "The Kelvarin QX developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 The Kelvarin QX developers. MIT License."

LicenseData "${DEPLOY}\LICENCE.txt"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Kelvarin QX"
    SetShellVarContext all
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "${MENU}"
    CreateShortcut "${MENU}\Kelvarin QX.lnk" "$INSTDIR\kelvarin.exe" "" "$INSTDIR\kelvarin.exe" 0
    CreateShortcut "${MENU}\Kelvarin QX 1.2.lnk" "$INSTDIR\kelvarin-1.2.exe" "" "$INSTDIR\kelvarin-1.2.exe" 0
    CreateShortcut "${MENU}\Uninstall Kelvarin QX.lnk" "$INSTDIR\uninstall.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Kelvarin QX developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelvarin.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE}
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    ; Only what the installer put there: a folder the player chose may hold
    ; other files.
    !include "${DELETES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "${MENU}\Kelvarin QX.lnk"
    Delete "${MENU}\Kelvarin QX 1.2.lnk"
    Delete "${MENU}\Uninstall Kelvarin QX.lnk"
    RMDir "${MENU}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
