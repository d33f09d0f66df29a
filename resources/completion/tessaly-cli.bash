# bash completion of tessaly-cli: its commands, each command's options, the values of --format
# and file names. The commands and options are read from the program's own help, so that they
# are always those of the program being completed.

_tessaly_cli() {
  local program=${COMP_WORDS[0]} current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD - 1]} command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --format | --palette) ((i++)) ;;
      -*) ;;
      *)
        command=${COMP_WORDS[i]}
        break
        ;;
    esac
  done
  local help
  help=$("$program" $command --help 2>/dev/null) || help=""
  if [[ $previous == --format && -n $command ]]; then
    local formats
    formats=$(sed -n 's/^  --format \([a-z|]*\) .*/\1/p' <<<"$help")
    COMPREPLY=($(compgen -W "${formats//|/ }" -- "$current"))
  elif [[ $current == -* ]]; then
    COMPREPLY=($(compgen -W "$(sed -n 's/^  \(-[a-z], \)\{0,1\}\(--[a-z-]*\).*/\2/p' <<<"$help")" \
      -- "$current"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' \
      <<<"$help")" -- "$current"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$current"))
  fi
}
complete -F _tessaly_cli tessaly-cli
