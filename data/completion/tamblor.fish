# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for tamblor.

complete -c tamblor -f
complete -c tamblor -l check -d 'Print the diagnosis of the settings and end'
complete -c tamblor -s h -l help -d 'List the options'
complete -c tamblor -l help-all -d 'List the options with those of Qt'
complete -c tamblor -s v -l version -d 'Print the version'
