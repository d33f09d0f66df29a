# bash completion of tessaly: its options, and SFF files (in any letter case) and folders.

_tessaly() {
  local current=${COMP_WORDS[COMP_CWORD]}
  if [[ $current == -* ]]; then
    COMPREPLY=($(compgen -W "--help --version" -- "$current"))
    return
  fi
  compopt -o filenames 2>/dev/null
  local name
  COMPREPLY=()
  while IFS= read -r name; do
    if [[ -d $name || ${name,,} == *.sff ]]; then COMPREPLY+=("$name"); fi
  done < <(compgen -f -- "$current")
}
complete -F _tessaly tessaly
