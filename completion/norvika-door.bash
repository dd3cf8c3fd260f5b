# Bash completion for norvika-door: its commands and their options as the door's own --help lists
# them, LOCAL or a configuration file, folders for --dir, entry numbers for --remove and --edit,
# the fields for --edit and --add, files for --import, --html and --syncterm, and the nodes of the calls running
# for --attach and --watch. Installed as
# /usr/share/bash-completion/completions/norvika-door.

# The door's commands, each with the options its --help line gives: "--list --json --dir".
_norvika_door_commands() {
    "$1" --help 2>/dev/null | while read -r name rest; do
        case $name in --*) ;; *) continue ;; esac
        local options=""
        local word
        for word in $rest; do
            word=${word//[\[\]]/}
            case $word in --*) options+=" $word" ;; esac
        done
        printf '%s%s\n' "$name" "$options"
    done
}

# The node numbers of the calls that --nodes lists: the lines that start with a number.
_norvika_door_nodes() {
    "$1" --nodes 2>/dev/null | while read -r node rest; do
        case $node in '' | *[!0-9]*) ;; *) printf '%s\n' "$node" ;; esac
    done
}

# The entry numbers of the directory in the folder, from the door's own JSON listing.
_norvika_door_entries() {
    local door=$1 folder=$2
    "$door" --list --json ${folder:+--dir "$folder"} 2>/dev/null |
        while read -r line; do
            case $line in '{"number": '*)
                line=${line#'{"number": '}
                printf '%s\n' "${line%%,*}"
                ;;
            esac
        done
}

_norvika_door() {
    local door=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    door=$(type -P "$door" 2>/dev/null || printf '%s' "$door")
    [[ $door == "~"* ]] && door=${door/#\~/$HOME}

    if ((COMP_CWORD == 1)); then
        if [[ $cur == -* ]]; then
            local commands
            commands=$(_norvika_door_commands "$door" | while read -r name _; do printf '%s ' "$name"; done)
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        else
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -W "LOCAL" -- "$cur") $(compgen -f -- "$cur"))
        fi
        return
    fi

    local command=${COMP_WORDS[1]}
    if [[ $prev == --keep ]]; then
        COMPREPLY=($(compgen -W "9" -- "$cur"))
        return
    fi
    # The values --probe and --remove --silent-for take by default, or as a sysop would start.
    case $prev in
    --silent-for) COMPREPLY=($(compgen -W "90d" -- "$cur")); return ;;
    --timeout) COMPREPLY=($(compgen -W "10" -- "$cur")); return ;;
    --parallel) COMPREPLY=($(compgen -W "32" -- "$cur")); return ;;
    esac
    if [[ $prev == --dir ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
    fi
    # The web page's title is the sysop's own words.
    if [[ $prev == --title ]]; then
        COMPREPLY=()
        return
    fi
    if [[ $prev == --html || $prev == --syncterm ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi

    # The operands before the one being completed, and the folder --dir names.
    local i operands=0 folder=""
    for ((i = 2; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --dir) ((i++)); folder=${COMP_WORDS[i]/#\~/$HOME} ;;
        --keep | --title | --timeout | --parallel | --silent-for) ((i++)) ;;
        --*) ;;
        *) ((operands++)) ;;
        esac
    done

    # --remove takes any number of entries.
    if [[ $cur != -* && $command == --remove ]]; then
        COMPREPLY=($(compgen -W "$(_norvika_door_entries "$door" "$folder")" -- "$cur"))
        return
    fi
    if [[ $cur != -* ]] && ((operands == 0)); then
        case $command in
        --attach | --watch) COMPREPLY=($(compgen -W "$(_norvika_door_nodes "$door")" -- "$cur")); return ;;
        --edit) COMPREPLY=($(compgen -W "$(_norvika_door_entries "$door" "$folder")" -- "$cur")); return ;;
        --import)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -W "-" -- "$cur") $(compgen -f -- "$cur"))
            return
            ;;
        --export | --test)
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -W "LOCAL" -- "$cur") $(compgen -f -- "$cur"))
            return
            ;;
        esac
    fi

    # The fields, after the entry's number of --edit and anywhere for --add.
    if [[ $cur != -* ]] && { [[ $command == --add ]] || { [[ $command == --edit ]] && ((operands > 0)); }; }; then
        compopt -o nospace 2>/dev/null
        COMPREPLY=($(compgen -W "name= phone= baud= sysop= type= hours= notes=" -- "$cur"))
        return
    fi

    local name options
    while read -r name options; do
        if [[ $name == "$command" ]]; then
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            return
        fi
    done < <(_norvika_door_commands "$door")
}

complete -F _norvika_door norvika-door
