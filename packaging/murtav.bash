# bash completion for murtav: the encoding names for the first two arguments.
_murtav() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  if [ "$COMP_CWORD" -le 2 ]; then
    COMPREPLY=($(compgen -W 't tra t10 t11 t12 t13 t14 t15 w win d dos k koi i iso m mac utf8 utf-8' -- "$cur"))
  fi
}
complete -F _murtav murtav
