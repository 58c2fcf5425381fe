# bash completion for murtav: the encoding names for the first two arguments,
# nothing for the toggle, and file names past it and after a redirection.
_murtav() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # The place among the arguments, not counting redirections and their files.
  local i arg=0
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      *'<' | *'>' | '>>' | '<<<' | *'>&' | '&>') ((i++)) ;;
      *)
        # Bash makes a word of the descriptor before a redirection (2>err).
        [[ ${COMP_WORDS[i]} =~ ^[0-9]+$ && ${COMP_WORDS[i + 1]} == [\<\>]* ]] || ((arg++))
        ;;
    esac
  done
  case $prev in
    *'<' | *'>' | '>>' | *'>&' | '&>') arg=-1 ;;
  esac
  if [ "$arg" -ge 0 ] && [ "$arg" -le 1 ]; then
    # names: begin (tools/mknames writes these from the library)
    local names='t tra t10 t11 t12 t13 t14 t15 w win cp1251 windows-1251 d dos cp866 ibm866 866 k koi koi8-r i iso iso-8859-5 iso8859-5 m mac maccyrillic x-mac-cyrillic mac-cyrillic koi8-u utf8 utf-8'
    # names: end
    COMPREPLY=($(compgen -W "$names" -- "$cur"))
  elif [ "$arg" -ne 2 ]; then
    # bash-completion's own, where it is loaded: it quotes, and expands ~.
    if declare -F _filedir > /dev/null; then
      _filedir
    else
      compopt -o filenames 2> /dev/null
      COMPREPLY=($(compgen -f -- "$cur"))
    fi
  fi
}
complete -F _murtav murtav
