# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for kestrune and tamblor. The configuration names come from
# "kestrune --list", so the settings file is read by Kestrune alone.

_kestrune_configurations() {
    local program=$1 word=$2 line name
    [[ $program == "~/"* ]] && program=$HOME/${program#"~/"}
    # The word as typed may begin a quote or hold backslashes; the names are
    # compared without them, and without regard to letter case, as Kestrune
    # compares them.
    word=${word#[\'\"]}
    word=${word//\\/}
    while IFS= read -r line; do
        name=${line:2}
        [[ ${name,,} == "${word,,}"* ]] && COMPREPLY+=("$(printf '%q' "$name")")
    done < <("$program" --list 2>/dev/null)
}

_kestrune() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    # --launch=NAME: bash splits the word at "=".
    if [[ $cur == "=" ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 1]} cur=
    elif [[ $prev == "=" && $COMP_CWORD -ge 2 ]]; then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    case $prev in
    --launch | --print-command | --create-shortcut | --uninstall)
        _kestrune_configurations "${COMP_WORDS[0]}" "$cur"
        return
        ;;
    --install)
        # The files Kestrune installs, in any letter case, and folders to go on in.
        compopt -o filenames 2>/dev/null
        local file
        while IFS= read -r file; do
            case ${file,,} in
            *.zip | *.pk3 | *.pak | *.bsp) COMPREPLY+=("$file") ;;
            *) [[ -d $file ]] && COMPREPLY+=("$file") ;;
            esac
        done < <(compgen -f -- "$cur")
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "--list --print-command --launch --create-shortcut --servers --master --install --uninstall
            --help --help-all --version" -- "$cur"))
    fi
}
complete -F _kestrune kestrune

_tamblor() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    [[ $cur == -* ]] && COMPREPLY=($(compgen -W "--check --help --help-all --version" -- "$cur"))
}
complete -F _tamblor tamblor
