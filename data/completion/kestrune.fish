# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for kestrune. The configuration names come from
# "kestrune --list", so the settings file is read by Kestrune alone.

function __kestrune_configurations
    set -l program (commandline -opc)[1]
    command $program --list 2>/dev/null | string sub --start 3
end

complete -c kestrune -f
complete -c kestrune -l list -d 'List the configurations, the selected one marked'
complete -c kestrune -l print-command -x -a '(__kestrune_configurations)' -d 'Print the command line of a configuration'
complete -c kestrune -l launch -x -a '(__kestrune_configurations)' -d 'Start the game with a configuration'
complete -c kestrune -l servers -d 'Ask game servers and print one line each'
complete -c kestrune -l master -x -d 'With --servers: the servers a QuakeWorld master lists'
complete -c kestrune -l create-shortcut -x -a '(__kestrune_configurations)' -d 'Write a menu entry for a configuration'
complete -c kestrune -l install -r -F -d 'Install a map pack or mod'
complete -c kestrune -l uninstall -x -a '(__kestrune_configurations)' -d 'Remove the pack of a configuration'
complete -c kestrune -s h -l help -d 'List the options'
complete -c kestrune -l help-all -d 'List the options with those of Qt'
complete -c kestrune -s v -l version -d 'Print the version'
